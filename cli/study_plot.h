#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "study/figure_condition.h"
#include "study/study_axis.h"
#include "study/study_row.h"
#include "study/threshold_search.h"

namespace linkwright {

// What a study's figure shows and where it goes.
struct StudyPlotRequest {
  std::vector<std::string> files;  // .svg or .png, each drawn from the same rows
  std::vector<StudyAxis> axes;
  const FigureInfo* figure = nullptr;
  std::string pathDescription;  // for the title
  std::int64_t runs = 0;
  std::optional<std::uint32_t> seed;
  std::optional<FigureCondition> threshold;  // drawn instead of the figure's reference lines
  std::optional<std::string> title;          // instead of the one made for it
  std::optional<std::string> caption;        // instead of the one of runs and seed
  std::optional<std::int64_t> callLimit;     // with the calls on x, see studyCallLimit
  int widthPixels = 1500;
  int heightPixels = 1000;
};

// Whether this build can draw study figures (it needs Qt Charts).
bool studyPlotAvailable();

// Draws a sweep's rows and writes the files; throws OutputError when one
// cannot be written.
void saveStudyPlot(const StudyPlotRequest& request, const std::vector<StudyRow>& rows);

// Draws a search (request.threshold is its condition) and writes the files.
void saveSearchPlot(const StudyPlotRequest& request, const SearchResult& result,
                    const SearchRange& range);

}  // namespace linkwright
