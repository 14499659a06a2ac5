#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/random_source.h"
#include "engine/run_error.h"
#include "run/run_simulation.h"
#include "scenario/scenario.h"

namespace linkwright {

// Where each run of a batch writes, and who hears of its end.
class BatchSinks {
 public:
  virtual ~BatchSinks() = default;
  // The outputs of run `run` (from 1); they must stay valid until runEnded
  // for that run, or until the batch stops.
  virtual RunOutputs& outputsFor(std::int64_t run, bool lastRun) = 0;
  virtual void runEnded(std::int64_t run, const RunSummary& summary) = 0;
};

// Why a batch stopped before its last run.
struct BatchStop {
  std::int64_t run = 0;              // the run that stopped, from 1
  std::optional<RunErrorKind> kind;  // none for an error that is not a run error
  std::string detail;                // "invalid index: Codec (codectype) ..."
};

// `runs` runs of one scenario in a row on one random sequence, as pressing
// Run that many times does. Stops at the first run that stops; the runs
// before it have ended normally. Exceptions from the sinks' runEnded pass
// through.
template <typename Random>
std::optional<BatchStop> runBatch(const Scenario& scenario, CallLength length, Random& random,
                                  std::int64_t runs, BatchSinks& sinks);

extern template std::optional<BatchStop> runBatch<RandomSource>(const Scenario&, CallLength,
                                                                RandomSource&, std::int64_t,
                                                                BatchSinks&);

}  // namespace linkwright
