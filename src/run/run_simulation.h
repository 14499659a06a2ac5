#pragma once

#include <cstdint>
#include <optional>

#include "engine/call_length.h"
#include "engine/packet_outcome.h"
#include "engine/random_source.h"
#include "engine/run_parameters.h"
#include "metrics/delay_budget.h"
#include "metrics/run_results.h"
#include "output/packet_log.h"
#include "output/plot_canvas.h"
#include "output/result_fields.h"
#include "scenario/scenario.h"

namespace linkwright {

// Sees every packet once it is classified; for tests and tools.
class PacketObserver {
 public:
  virtual ~PacketObserver() = default;
  // After set-up, before the run's first packet.
  virtual void runStarts(const RunParameters& /*parameters*/) {}
  // runningR: the call-quality plot's running R factor after this packet.
  virtual void observe(const PacketOutcome& packet, double runningR) = 0;
};

// Everything a run writes to. Canvases that keep nothing (NullCanvas) are
// prepared but never traced, so a run without plots costs nothing for them.
struct RunOutputs {
  PacketLog& log;
  PlotCanvas& delayCanvas;
  PlotCanvas& qualityCanvas;
  ResultFields& fields;
  char decimalSeparator = '.';  // of the result texts and the log
  PacketObserver* observer = nullptr;
  // Takes the run's played packets when set; the caller owns it, so a batch
  // can gather its runs in one.
  DelayBudgetRecorder* delayRecorder = nullptr;
};

// What a finished run gives besides its texts, plots and log.
struct RunSummary {
  std::int64_t packets = 0;
  RunResults results;  // results.rating: the terms of R-LQ and R-CQ
  // This run's played packets, when a delay recorder was given and the run
  // played any.
  std::optional<DelayFigures> delay;
};

// One simulated call: set-up, plots prepared, the packet loop, the result
// fields, the log closed. Throws RunError where the run stops; the log, if
// this run created it, is closed with the lines written so far.
// `length` sets the number of packets; the classic form's is
// kClassicCallLength.
template <typename Random>
RunSummary runSimulation(const Scenario& scenario, CallLength length, Random& random,
                         RunOutputs& outputs);

extern template RunSummary runSimulation<RandomSource>(const Scenario&, CallLength, RandomSource&,
                                                       RunOutputs&);
extern template RunSummary runSimulation<DrawSource>(const Scenario&, CallLength, DrawSource&,
                                                     RunOutputs&);

}  // namespace linkwright
