#pragma once

#include <string>
#include <vector>

#include "run/paired_comparison.h"

namespace linkwright {

enum class ComparisonLayout { kTable, kCsv, kJsonl };

// The comparison as lines: a table aligned for reading, or CSV or JSON lines
// with the columns figure, value, against, pairs, mean_difference, ci95_low,
// ci95_high, value_better, against_better, ties.
std::vector<std::string> comparisonLines(const std::vector<FigureComparison>& comparisons,
                                         const std::vector<std::string>& values,
                                         ComparisonLayout layout);

}  // namespace linkwright
