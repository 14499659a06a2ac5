#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "metrics/sample_statistics.h"
#include "run/run_batch.h"

namespace linkwright {

// What the runs of one study point gave.
struct StudyRow {
  std::size_t point = 0;            // index in the grid, from 0
  std::vector<std::string> values;  // of the swept settings, in axis order
  std::int64_t runs = 0;            // runs that ended
  std::optional<BatchStop> stop;    // the run that stopped the point, if one did
  // Per figure of figureCatalogue(): each ended run's value, by run (none where
  // that run gives no value), and the statistics over the values there are.
  std::vector<std::vector<std::optional<double>>> samples;
  std::vector<SampleStatistics> statistics;
  // Under a precision target: whether the interval got as narrow as asked
  // before --max-runs.
  std::optional<bool> reached;
};

}  // namespace linkwright
