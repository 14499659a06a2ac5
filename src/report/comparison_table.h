#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "metrics/sample_statistics.h"
#include "study/paired_comparison.h"
#include "study/study_axis.h"

namespace linkwright {

// kTable rounds every figure to three decimals (the comparison's own
// layout); kPeople rounds each to its catalogue decimals.
enum class ComparisonLayout { kTable, kCsv, kJsonl, kPeople };

// The comparison at one point: the swept settings' values there (none
// without --sweep), the paired comparisons, and each compared value's own
// statistics by figure (a point's row statistics, value 0 first).
struct ComparisonPoint {
  std::vector<std::string> sweptValues;
  std::vector<FigureComparison> comparisons;
  std::vector<std::vector<SampleStatistics>> sides;
};

// The comparison's point from the rows of its compared values, in order.
ComparisonPoint comparisonPoint(std::vector<std::string> sweptValues,
                                const std::vector<StudyRow>& rows);

// The comparisons as lines: a table aligned for reading, or CSV (with its
// header) or JSON lines with the columns: the swept settings by name, then
// figure, unit, value, against, pairs, mean_difference, ci95_low, ci95_high,
// value_better, against_better, ties, correlation, then each side's mean and
// 95 % interval: value_mean, value_ci95_low, value_ci95_high, against_mean,
// against_ci95_low, against_ci95_high. `figures`: catalogue indices of the
// figures shown, in order; none gives every figure.
std::vector<std::string> comparisonLines(const std::vector<ComparisonPoint>& points,
                                         const std::vector<StudyAxis>& sweptAxes,
                                         const std::vector<std::string>& values,
                                         ComparisonLayout layout,
                                         const std::vector<std::size_t>& figures = {});

}  // namespace linkwright
