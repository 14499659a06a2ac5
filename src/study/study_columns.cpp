/*
 * Builds the ordered column list for a study's rows, tagging each with how its cell is read back;
 * for example, two axes, three figures and no extras give 1 + 2 + 2 + 12 = 17 columns.
 */
#include "study/study_columns.h"

namespace linkwright {

std::vector<StudyColumn> studyColumns(const std::vector<std::string>& axisNames,
                                      const std::vector<std::string>& figureKeys,
                                      const std::vector<std::string>& extraColumns) {
  using Kind = StudyColumnKind;
  std::vector<StudyColumn> columns{{"point", Kind::kPoint}};
  for (const std::string& name : axisNames) columns.push_back({name, Kind::kAxis});
  columns.push_back({"runs", Kind::kRuns});
  columns.push_back({"stopped", Kind::kText});
  for (const std::string& key : figureKeys) {
    // Each figure gets four statistic columns in this order.
    for (const char* suffix : {"_mean", "_sd", "_ci95_low", "_ci95_high"})
      columns.push_back({key + suffix, Kind::kStatistic});
  }
  for (const std::string& name : extraColumns) columns.push_back({name, Kind::kText});
  return columns;
}

}  // namespace linkwright
