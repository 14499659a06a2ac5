/*
 * Builds a finished run's results from the jitter buffer, the packet counters, the loss runs and
 * the quality model, then derives the displayed figures from those results alone.
 */
#include "metrics/run_results.h"

#include "engine/jitter_buffer_emulator.h"
#include "engine/run_parameters.h"

namespace linkwright {

namespace {

std::optional<double> sharePct(std::int64_t count, std::int64_t packets) {
  // A run without packets has no share; 3 lost of 200 gives 1.5.
  if (packets == 0) return std::nullopt;
  return (100 * static_cast<double>(count)) / static_cast<double>(packets);
}

RunFigures figuresOf(const RunResults& run) {
  RunFigures figures;
  if (run.jitterSamples > 0) figures.jitterMs = run.meanJitterMs;
  const std::int64_t packets = run.counters.packets();
  figures.lossPct = sharePct(run.counters.lostCount, packets);
  figures.discardPct = sharePct(run.counters.discardedCount, packets);
  figures.peakJitterMs = run.peakJitterMs;
  figures.burstLossPct = 100 * run.lossRuns.burstLossFraction;
  // Loss-run lengths are kept in packets and turned into milliseconds at the run's packet
  // interval.
  figures.burstLengthMs = packetsToMs(run.lossRuns.burstLengthPackets, run.packetInterval);
  figures.gapLossPct = 100 * run.lossRuns.gapLossFraction;
  figures.gapLengthMs = packetsToMs(run.lossRuns.gapLengthPackets, run.packetInterval);
  figures.rLq = run.scores.rLq;
  figures.rCq = run.scores.rCq;
  figures.mosLq = run.scores.mosLq;
  figures.mosCq = run.scores.mosCq;
  return figures;
}

}  // namespace

RunResults finishRun(const JitterBufferEmulator& jitterBuffer, const PacketCounters& counters,
                     LossRunCounters& lossRuns, const CallQualityModel& quality,
                     const RunParameters& parameters) {
  RunResults run;
  run.counters = counters;
  run.jitterSamples = jitterBuffer.jitterCount();
  if (run.jitterSamples > 0) run.meanJitterMs = jitterBuffer.meanJitter();
  run.peakJitterMs = jitterBuffer.peakJitter();
  run.averageDelayMs = jitterBuffer.averageDelay();
  run.jitterBufferDelayMs = parameters.jitterBufferDelay;
  run.packetInterval = parameters.packetInterval;
  // Finishing changes the loss-run counters, so this runs once per run.
  run.lossRuns = lossRuns.finish(counters.lostCount);
  // The rating reads the average and jitter buffer delays set just above, so it comes after them.
  run.rating = quality.ratingTerms(counters, run.averageDelayMs, run.jitterBufferDelayMs);
  run.scores = CallQualityModel::scoresOf(run.rating);
  // The figures read every field set above, so they come last.
  run.figures = figuresOf(run);
  return run;
}

}  // namespace linkwright
