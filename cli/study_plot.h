#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run/figure_condition.h"
#include "run/study_axis.h"
#include "run/study_row.h"

namespace linkwright {

// What a study's figure shows and where it goes.
struct StudyPlotRequest {
  std::string file;  // .svg or .png
  std::vector<StudyAxis> axes;
  const FigureInfo* figure = nullptr;
  std::string pathDescription;  // for the title
  std::int64_t runs = 0;
  std::optional<FigureCondition> threshold;  // drawn instead of the MOS reference lines
};

// Whether this build can draw study figures (it needs Qt Charts).
bool studyPlotAvailable();

// Draws the rows and writes the file; throws OutputError when it cannot.
void saveStudyPlot(const StudyPlotRequest& request, const std::vector<StudyRow>& rows);

}  // namespace linkwright
