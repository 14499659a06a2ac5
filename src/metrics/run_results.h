#pragma once

#include <cstdint>

#include "engine/packet_outcome.h"
#include "engine/packet_timing.h"
#include "metrics/call_quality_model.h"
#include "metrics/loss_run_counters.h"
#include "metrics/run_figures.h"

namespace linkwright {

class JitterBufferEmulator;
struct RunParameters;

// What the metrics know of a finished run: the model's own values, from
// which the result texts are made, and the figures computed from them.
struct RunResults {
  PacketCounters counters;
  double meanJitterMs = 0;  // meaningful only when jitterSamples > 0
  std::int64_t jitterSamples = 0;
  double peakJitterMs = 0;
  double averageDelayMs = 0;  // the jitter buffer's final average network delay
  double jitterBufferDelayMs = 0;
  Milliseconds packetInterval = kClassicPacketInterval;  // burst and gap lengths count in it
  LossRunResult lossRuns;
  RatingTerms rating;  // the terms behind scores.rLq and scores.rCq
  CallQualityScores scores;
  RunFigures figures;
};

// Finishes the loss-run statistics (which changes lossRuns: call it once),
// takes the final call-quality scores and computes the figures.
RunResults finishRun(const JitterBufferEmulator& jitterBuffer, const PacketCounters& counters,
                     LossRunCounters& lossRuns, const CallQualityModel& quality,
                     const RunParameters& parameters);

}  // namespace linkwright
