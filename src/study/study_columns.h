#pragma once

#include <string>
#include <vector>

namespace linkwright {

// How a cell of a study's row is read back.
enum class StudyColumnKind {
  kPoint,      // the point's index
  kAxis,       // a swept setting's value, as text
  kRuns,       // a whole number
  kText,       // any text, empty (null) when there is none
  kStatistic,  // a number, empty (null) when it has no value
};

struct StudyColumn {
  std::string name;
  StudyColumnKind kind = StudyColumnKind::kText;
};

// The columns of a study's rows, in order: point, the swept settings by
// name, runs, stopped, then per figure (by catalogue key) FIGURE_mean
// FIGURE_sd FIGURE_ci95_low FIGURE_ci95_high, then `extraColumns`, texts.
std::vector<StudyColumn> studyColumns(const std::vector<std::string>& axisNames,
                                      const std::vector<std::string>& figureKeys,
                                      const std::vector<std::string>& extraColumns = {});

}  // namespace linkwright
