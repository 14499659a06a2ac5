/*
 * Runs one simulated call. It takes a run's set-up, then walks the packets through local LAN,
 * local access, the core's flap, loss and failure schedules, remote access and remote LAN, drawing
 * from the random source in a fixed order for every packet. Each packet that arrives goes through
 * the jitter buffer. Each packet is then logged, plotted, scored for quality and loss runs, and
 * shown to an optional observer. The counters, the jitter buffer and the quality model together
 * give the run's summary. runSimulation closes the log whether the loop ends normally or by an
 * exception.
 */
#include "engine/run_simulation.h"

#include "engine/duplex_mismatch_loss.h"
#include "engine/jitter_buffer_emulator.h"
#include "engine/run_set_up.h"
#include "metrics/call_quality_model.h"
#include "metrics/loss_run_counters.h"
#include "output/delay_plot.h"
#include "output/quality_plot.h"

namespace linkwright {

namespace {

// Lost packets take this queueing delay, so their logged and plotted delay sits far below that of
// delivered ones.
constexpr double kLostQueueingDelayMs = -1000;

// The loop state that carries from one packet to the next.
struct LoopState {
  // Accumulates packet intervals and draws a time tick when they reach 1000 ms: every 50th packet
  // at 20 ms.
  double tickAccumulatorMs = 0;
  double flapCounter = 0;
  double flapOffsetMs = 0;
  double failureCounter = 0;
  // Counts the packets of the current outage once the failure counter passes its interval.
  double outageCounter = 0;
  // The previous packet's queueing delay, before a loss replaced it, so that it bounds the next
  // packet's delay.
  double previousQueueingDelayMs = 0;
};

template <typename Random>
RunSummary runPackets(const Scenario& scenario, Random& random, RunOutputs& outputs,
                      RunSetUp& setUp) {
  const RunParameters& p = setUp.parameters;

  DelayPlot delayPlot(outputs.delayCanvas);
  QualityPlot qualityPlot(outputs.qualityCanvas);
  delayPlot.prepare(p);
  qualityPlot.prepare(delayPlot.width(), p.xStep);
  delayPlot.drawVerticalGrid();

  JitterBufferEmulator jitterBuffer(p.bufferSize, p.earlyThreshold, p.lateThreshold,
                                    p.nominalDelay);
  LossRunCounters lossRuns;
  CallQualityModel quality(p.codecIe, p.codecBpl);
  PacketCounters counters;
  // Plots on canvases that keep nothing are prepared but not traced.
  const bool traceDelay = !outputs.delayCanvas.discardsDrawing();
  const bool traceQuality = !outputs.qualityCanvas.discardsDrawing();
  LoopState state;
  state.flapCounter = p.initialFlapCounter;
  state.failureCounter = p.initialFailureCounter;

  // Compared as doubles: packetCount may be fractional, negative or beyond
  // any integer range.
  const double packetCount = static_cast<double>(p.packetCount);
  // Declared outside the loop so that index - 1 is the number of packets simulated. A count of 3.7
  // runs packets 1 to 3; a negative count runs none.
  std::int64_t index = 1;
  for (; static_cast<double>(index) <= packetCount; ++index) {
    state.tickAccumulatorMs += p.packetInterval;
    if (state.tickAccumulatorMs == 1000) {
      if (traceDelay) delayPlot.tick();
      state.tickAccumulatorMs = 0;
    }

    PacketOutcome packet;
    packet.index = index;
    bool lost = false;

    // Each packet makes the same sequence of draws, whether or not an earlier segment lost it, so
    // one draw source gives the same sequence of outcomes.
    const SegmentStep localLan = setUp.localLan.advance(random);
    lost = lost || localLan.lost;
    if (duplexMismatchLoss(scenario.localLanDuplexMismatch, random)) lost = true;
    const SegmentStep localAccess = setUp.localAccess.advance(random);
    lost = lost || localAccess.lost;

    state.flapCounter += 1;
    if (state.flapCounter > p.flapInterval) {
      // Alternates the offset between 0 and the step: with a 10 ms step it goes 0, 10, 0, and so
      // on.
      state.flapOffsetMs = p.flapStep - state.flapOffsetMs;
      state.flapCounter = 0;
    }

    if (static_cast<double>(random.draw()) < p.coreLossProbability) lost = true;

    state.failureCounter += 1;
    // Once the counter passes the interval, each packet is lost. With an outage length of 50, the
    // packets with outage counts 1 to 50 are lost and the 51st resets both counters.
    if (state.failureCounter > p.failureInterval) {
      lost = true;
      state.outageCounter += 1;
      // The packet that ends a failure gets through whatever the local side
      // and the core did to it.
      if (state.outageCounter > p.outageLength) {
        state.failureCounter = 0;
        lost = false;
        state.outageCounter = 0;
      }
    }

    const SegmentStep remoteAccess = setUp.remoteAccess.advance(random);
    lost = lost || remoteAccess.lost;
    const SegmentStep remoteLan = setUp.remoteLan.advance(random);
    lost = lost || remoteLan.lost;
    if (duplexMismatchLoss(scenario.remoteLanDuplexMismatch, random)) lost = true;

    const float r = random.draw();
    double queueingDelay = localLan.delayMs + localAccess.delayMs + remoteAccess.delayMs +
                           remoteLan.delayMs + static_cast<double>(3.0f * r);
    // Queues drain by at most one packet interval: no packet overtakes the
    // one sent before it.
    if (queueingDelay < state.previousQueueingDelayMs - p.packetInterval) {
      queueingDelay = state.previousQueueingDelayMs - p.packetInterval;
    }
    state.previousQueueingDelayMs = queueingDelay;

    const float v = random.draw();
    const double coreJitter = p.coreJitterAmplitude * static_cast<double>(v);

    packet.lost = lost;
    packet.flapOffset = state.flapOffsetMs;
    packet.coreJitter = coreJitter;
    // Lost packets never reach the jitter buffer, so only delivered packets can be discarded, and
    // no packet is both lost and discarded.
    if (lost) {
      ++counters.lostCount;
    } else {
      packet.networkDelay = queueingDelay + state.flapOffsetMs + p.fixedDelay + coreJitter;
      packet.discarded = jitterBuffer.receive(index, packet.networkDelay);
      if (packet.discarded) {
        ++counters.discardedCount;
      } else {
        ++counters.playedCount;
      }
    }

    packet.colourCode = 0;
    packet.flag = "";
    if (packet.lost) {
      packet.colourCode = 12;
      packet.flag = "L";
      queueingDelay = kLostQueueingDelayMs;
    }
    if (packet.discarded) {
      packet.colourCode = 10;
      packet.flag = "D";
    }
    packet.queueingDelay = queueingDelay;
    // The logged delay adds the codec and buffer delays to the path. For a lost packet it is built
    // on the -1000 ms queueing delay.
    packet.loggedDelay = p.fixedDelay + queueingDelay + coreJitter + state.flapOffsetMs +
                         p.codecDelay + p.jitterBufferDelay;

    // The quality model and the loss-run counters treat lost and discarded packets alike.
    const bool impaired = packet.lost || packet.discarded;
    outputs.log.writePacket(packet.loggedDelay, packet.flag);
    if (traceDelay) delayPlot.plotPacket(index, packet.loggedDelay, packet.colourCode);
    const double runningR = quality.recordPacket(impaired);
    if (traceQuality) qualityPlot.plotPacket(index, runningR);
    lossRuns.recordPacket(impaired);
    if (outputs.observer != nullptr) outputs.observer->observe(packet);
  }

  RunSummary summary;
  summary.packets = index - 1;
  summary.counters = counters;
  // The mean jitter is set only once the buffer has counted jitter; otherwise the summary keeps
  // its default.
  if (jitterBuffer.jitterCount() > 0) summary.meanJitter = jitterBuffer.meanJitter();
  summary.peakJitter = jitterBuffer.peakJitter();
  summary.averageDelay = jitterBuffer.averageDelay();
  summary.values = fillResultFields(jitterBuffer, counters, lossRuns, quality, p, outputs.fields,
                                    outputs.decimalSeparator);
  return summary;
}

}  // namespace

template <typename Random>
RunSummary runSimulation(const Scenario& scenario, Random& random, RunOutputs& outputs) {
  // Set-up closes the log itself when it stops after creating it.
  RunSetUp setUp = setUpRun(scenario, outputs.delayCanvas.scaleWidth(), random, outputs.log,
                            outputs.decimalSeparator);
  RunSummary summary;
  // On any error the log is closed before rethrowing. A failure to close is swallowed so that the
  // original error is the one propagated.
  try {
    summary = runPackets(scenario, random, outputs, setUp);
  } catch (...) {
    try {
      outputs.log.close();
    } catch (...) {
      // The error that stopped the run is the one to report.
    }
    throw;
  }
  // Closed outside the try, so a failure to close after a finished run propagates to the caller.
  outputs.log.close();
  return summary;
}

template RunSummary runSimulation<RandomSource>(const Scenario&, RandomSource&, RunOutputs&);
template RunSummary runSimulation<DrawSource>(const Scenario&, DrawSource&, RunOutputs&);

}  // namespace linkwright
