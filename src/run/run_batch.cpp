/*
 * Runs one scenario repeatedly on one random source, reports each finished run to the sinks, and
 * turns the first error a run throws into a BatchStop.
 */
#include "run/run_batch.h"

namespace linkwright {

template <typename Random>
std::optional<BatchStop> runBatch(const Scenario& scenario, CallLength length, Random& random,
                                  std::int64_t runs, BatchSinks& sinks) {
  for (std::int64_t run = 1; run <= runs; ++run) {
    RunSummary summary;
    try {
      summary = runSimulation(scenario, length, random, sinks.outputsFor(run, run == runs));
    } catch (const RunError& error) {
      // A RunError keeps its kind and puts the kind's words before its detail; any other exception
      // gives no kind and only its message.
      return BatchStop{run, error.kind(),
                       std::string(runErrorKindWords(error.kind())) + ": " + error.detail()};
    } catch (const std::exception& error) {
      return BatchStop{run, std::nullopt, error.what()};
    }
    sinks.runEnded(run, summary);
  }
  return std::nullopt;
}

template std::optional<BatchStop> runBatch<RandomSource>(const Scenario&, CallLength, RandomSource&,
                                                         std::int64_t, BatchSinks&);

}  // namespace linkwright
