#pragma once

#include <cstdint>
#include <optional>

#include "engine/call_length.h"
#include "engine/packet_observer.h"
#include "engine/packet_outcome.h"
#include "engine/random_source.h"
#include "engine/run_parameters.h"
#include "metrics/delay_budget.h"
#include "metrics/planning_figures_recorder.h"
#include "metrics/run_results.h"
#include "output/packet_log.h"
#include "output/plot_canvas.h"
#include "output/result_fields.h"
#include "scenario/scenario.h"

namespace linkwright {

// Everything a run writes to. The plots are optional: a run given no
// canvases draws nothing, and canvases that keep nothing (NullCanvas) are
// prepared but never traced, so a run without plots costs nothing for them.
struct RunOutputs {
  // A run that draws its delay and call-quality plots.
  RunOutputs(PacketLog& runLog, PlotCanvas& delay, PlotCanvas& quality, ResultFields& texts,
             char separator = '.', PacketObserver* packetObserver = nullptr,
             DelayBudgetRecorder* recorder = nullptr)
      : log(runLog),
        delayCanvas(&delay),
        qualityCanvas(&quality),
        fields(texts),
        decimalSeparator(separator),
        observer(packetObserver),
        delayRecorder(recorder) {}
  // A run without plots.
  RunOutputs(PacketLog& runLog, ResultFields& texts, char separator = '.',
             PacketObserver* packetObserver = nullptr, DelayBudgetRecorder* recorder = nullptr)
      : log(runLog),
        fields(texts),
        decimalSeparator(separator),
        observer(packetObserver),
        delayRecorder(recorder) {}

  PacketLog& log;
  PlotCanvas* delayCanvas = nullptr;  // none, or both plots
  PlotCanvas* qualityCanvas = nullptr;
  ResultFields& fields;
  char decimalSeparator = '.';  // of the result texts and the log
  PacketObserver* observer = nullptr;
  // Takes the run's played packets when set; the caller owns it, so a batch
  // can gather its runs in one.
  DelayBudgetRecorder* delayRecorder = nullptr;
  // Whether the run computes its planning figures (the standard rating and
  // the loss budget); a run that does not ask does not pay for them. A run
  // given a delay recorder computes them too: every output that shows the
  // delay figures shows these beside them.
  bool planningFigures = false;
};

// What a finished run gives besides its texts, plots and log.
struct RunSummary {
  std::int64_t packets = 0;
  RunResults results;  // results.rating: the terms of R-LQ and R-CQ
  // This run's played packets, when a delay recorder was given and the run
  // played any.
  std::optional<DelayFigures> delay;
  // When the outputs asked for them.
  std::optional<PlanningFigures> planning;
};

// One simulated call: set-up, plots prepared, the packet loop, the result
// fields, the log closed. Throws RunError where the run stops; the log, if
// this run created it, is closed with the lines written so far.
// `length` sets the number of packets; the classic form's is
// classicCallLength(scenario.zoom).
template <typename Random>
RunSummary runSimulation(const Scenario& scenario, CallLength length, Random& random,
                         RunOutputs& outputs);

extern template RunSummary runSimulation<RandomSource>(const Scenario&, CallLength, RandomSource&,
                                                       RunOutputs&);
extern template RunSummary runSimulation<DrawSource>(const Scenario&, CallLength, DrawSource&,
                                                     RunOutputs&);

}  // namespace linkwright
