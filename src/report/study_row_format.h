#pragma once

#include <string>
#include <vector>

#include "run/study_axis.h"
#include "run/study_row.h"

namespace linkwright {

enum class StudyFormat { kTsv, kCsv, kJsonl };

// The lines a study prints, one per point:
//   point, the swept settings by name, runs, stopped, then per figure
//   FIGURE_mean FIGURE_sd FIGURE_ci95_low FIGURE_ci95_high
// Numbers with '.' in their shortest round-trip form; an empty cell (null in
// JSON lines) where a statistic has no value.
class StudyRowFormat {
 public:
  StudyRowFormat(StudyFormat format, const std::vector<StudyAxis>& axes);

  std::vector<std::string> columns() const;
  // None for JSON lines, whose objects name their keys.
  std::string headerLine() const;
  std::string rowLine(const StudyRow& row) const;

 private:
  std::string joined(const std::vector<std::string>& cells) const;

  StudyFormat format_;
  std::vector<std::string> axisNames_;
};

// The `stopped` cell: the run error's kind in words, "error" for another
// failure, empty when every run ended.
std::string stoppedText(const StudyRow& row);

// A CSV cell, quoted when it holds a comma, a quote or a line break.
std::string csvCell(const std::string& text);

// A JSON string literal.
std::string jsonString(const std::string& text);

}  // namespace linkwright
