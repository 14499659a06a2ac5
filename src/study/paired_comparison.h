#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "metrics/sample_statistics.h"
#include "study/study_row.h"

namespace linkwright {

// One value against the first, on one figure, over the runs both made (run k
// of one paired with run k of the other: they start from the same draws).
struct FigureComparison {
  std::size_t figure = 0;       // index into figureCatalogue()
  std::size_t value = 0;        // index of the value compared with value 0
  SampleStatistics difference;  // of value minus first; the interval is the paired t
  std::size_t valueBetter = 0;  // runs in which the value did better, by the figure's direction
  std::size_t firstBetter = 0;
  std::size_t ties = 0;
  // Pearson's correlation of the paired values: what pairing bought (near 1,
  // the difference is far sharper than two independent batches would give;
  // near 0, nothing). None for fewer than two pairs or a constant side.
  std::optional<double> correlation;
};

// Every figure of every value after the first against the first. `rows` are
// the points of one --compare axis, in its order.
std::vector<FigureComparison> comparePaired(const std::vector<StudyRow>& rows);

}  // namespace linkwright
