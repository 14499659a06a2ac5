#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/study_row_format.h"
#include "study/figure_condition.h"
#include "study/precision_target.h"
#include "study/study_axis.h"

namespace linkwright {

enum class StudyKind { kSweep, kCompare, kFind };

// What the command line asks of a study, checked but before the settings are
// resolved.
struct StudyOptions {
  StudyKind kind = StudyKind::kSweep;
  std::vector<StudyAxis> axes;  // the sweeps, or the one --compare axis
  std::optional<SearchRange> range;
  std::optional<FigureCondition> until;
  std::optional<double> tolerance;  // none: 1 % of the range
  unsigned jobs = 0;                // 0: every core
  std::size_t shardIndex = 0;
  std::size_t shardCount = 1;
  StudyFormat format = StudyFormat::kTsv;
  bool formatGiven = false;
  std::string formatName = "tsv";            // as given, for the manifest
  std::optional<std::string> manifestFile;   // --manifest FILE.json
  std::optional<PrecisionTarget> precision;  // --precision, with --max-runs
  bool header = true;
  std::optional<std::string> logDirectory;
  std::vector<std::string> plotFiles;  // each drawn from the one study
  const FigureInfo* plotFigure = nullptr;
  const FigureInfo* best = nullptr;  // --best: the sweep's best point by this figure
  std::optional<std::string> plotTitle;
  int plotWidthPixels = 1500;  // large enough to read in a report at full page width
  int plotHeightPixels = 1000;
};

class OptionTexts;

// The study asked for, if any; throws UsageError naming the option and text.
std::optional<StudyOptions> takeStudy(const OptionTexts& texts);
// --figures LIST: catalogue indices in the order given; none when not given.
std::vector<std::size_t> takeFigures(const OptionTexts& texts);
// --duration SECONDS, if given.
std::optional<double> takeDuration(const OptionTexts& texts);
// --log FILE|none: the log file of plain runs; none for "none".
std::optional<std::string> takeLog(const OptionTexts& texts);

}  // namespace linkwright
