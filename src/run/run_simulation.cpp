/*
 * Runs one simulated call: set-up creates the log, runPackets prepares the optional plots and
 * hands each packet to the log, plots, metrics and observer, then the results fill the text
 * fields. Any error closes a log this run created and propagates.
 */
#include "run/run_simulation.h"

#include "engine/jitter_buffer_emulator.h"
#include "engine/packet_loop.h"
#include "engine/run_set_up.h"
#include "metrics/packet_metrics.h"
#include "output/delay_plot.h"
#include "output/plot_call_length.h"
#include "output/quality_plot.h"
#include "output/result_texts.h"

namespace linkwright {

namespace {

template <typename Random>
RunSummary runPackets(Random& random, RunOutputs& outputs, RunSetUp& setUp, int hscale) {
  const RunParameters& p = setUp.parameters;

  std::optional<DelayPlot> delayPlot;
  std::optional<QualityPlot> qualityPlot;
  // RunOutputs' constructors set both canvases or neither, so testing one is enough.
  if (outputs.delayCanvas != nullptr) {
    const float xStep = packetStepTwips(hscale, p.packetInterval);
    delayPlot.emplace(*outputs.delayCanvas);
    qualityPlot.emplace(*outputs.qualityCanvas);
    // The quality plot takes the delay plot's width and step, so the delay plot must be prepared
    // first.
    delayPlot->prepare(p, xStep);
    qualityPlot->prepare(delayPlot->width(), xStep);
    delayPlot->drawVerticalGrid();
  }

  JitterBufferEmulator jitterBuffer(p.bufferSize, p.earlyThreshold, p.lateThreshold,
                                    p.nominalDelay);
  PacketMetrics metrics(p, outputs.planningFigures, outputs.delayRecorder);
  // Plots on canvases that keep nothing are prepared but not traced.
  const bool traceDelay = delayPlot && !outputs.delayCanvas->discardsDrawing();
  const bool traceQuality = qualityPlot && !outputs.qualityCanvas->discardsDrawing();
  if (outputs.observer != nullptr) outputs.observer->runStarts(p);

  const PacketCounters counters =
      runPacketLoop(setUp, random, jitterBuffer, [&](const PacketOutcome& packet) {
        if (packet.startsSecond && traceDelay) delayPlot->tick();
        outputs.log.writePacket(packet.loggedDelay, flagOf(packet.fate));
        if (traceDelay) delayPlot->plotPacket(packet);
        // record gives the running R that the quality plot and the observer then take, so it must
        // come before them.
        const double runningR = metrics.record(packet);
        if (traceQuality) qualityPlot->plotPacket(packet.index, runningR);
        if (outputs.observer != nullptr) outputs.observer->observe(packet, runningR);
      });

  RunSummary summary;
  summary.packets = counters.packets();
  // finish runs after the loop, when the jitter buffer and counters cover the whole call; the text
  // fields are filled from its results.
  summary.results = metrics.finish(jitterBuffer, counters);
  fillResultFields(summary.results, outputs.fields, outputs.decimalSeparator);
  summary.delay = metrics.delayFigures();
  summary.planning = metrics.planningFigures();
  return summary;
}

void closeAfterError(PacketLog& log) {
  try {
    log.close();
  } catch (...) {
    // The error that stopped the run is the one to report.
  }
}

}  // namespace

template <typename Random>
RunSummary runSimulation(const Scenario& scenario, CallLength length, Random& random,
                         RunOutputs& outputs) {
  // Tells the handler whether the log exists; an error in set-up before the create callback runs
  // leaves nothing to close.
  bool logCreated = false;
  RunSummary summary;
  try {
    RunSetUp setUp = setUpRun(
        scenario, length, random,
        [&] {
          outputs.log.create();
          logCreated = true;
        },
        outputs.decimalSeparator);
    summary = runPackets(random, outputs, setUp, scenario.zoom);
  } catch (...) {
    // closeAfterError swallows a failure to close, so the rethrown exception is the one that
    // stopped the run.
    if (logCreated) closeAfterError(outputs.log);
    throw;
  }
  // On success close runs outside the try, so a failure to close propagates to the caller.
  outputs.log.close();
  return summary;
}

template RunSummary runSimulation<RandomSource>(const Scenario&, CallLength, RandomSource&,
                                                RunOutputs&);
template RunSummary runSimulation<DrawSource>(const Scenario&, CallLength, DrawSource&,
                                              RunOutputs&);

}  // namespace linkwright
