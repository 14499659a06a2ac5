#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "metrics/sample_statistics.h"
#include "run/run_batch.h"
#include "study/run_figure_store.h"

namespace linkwright {

// What the runs of one study point gave.
struct StudyRow {
  std::size_t point = 0;            // index in the grid, from 0
  std::vector<std::string> values;  // of the swept settings, in axis order
  std::int64_t runs = 0;            // runs that ended
  std::optional<BatchStop> stop;    // the run that stopped the point, if one did
  // Each ended run's value of each figure, a column per figure of
  // figureCatalogue() (none where that run gives no value); shared by the
  // row's copies, and absent from rows that keep only the statistics.
  std::shared_ptr<const RunFigureStore> samples;
  // Per figure: the statistics over the values there are.
  std::vector<SampleStatistics> statistics;
  // Under a precision target: whether the interval got as narrow as asked
  // before --max-runs.
  std::optional<bool> reached;
};

}  // namespace linkwright
