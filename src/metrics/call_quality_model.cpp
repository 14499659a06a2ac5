#include "metrics/call_quality_model.h"

namespace linkwright {

namespace {

// The running average weighs the newest packet 1/64.
constexpr double kAverageMemory = 63;

}  // namespace

double CallQualityModel::recordPacket(bool impaired) {
  impairmentAverage_ = impairmentAverage_ * kAverageMemory;
  if (impaired) impairmentAverage_ = impairmentAverage_ + 1;
  impairmentAverage_ = impairmentAverage_ / (kAverageMemory + 1);
  const double ppl = 100 * impairmentAverage_;
  return kBaseR - effectiveImpairment(ppl);
}

double CallQualityModel::effectiveImpairment(double ppl) const {
  const double lossShare = ((95 - ie_) * ppl) / (ppl + bpl_);
  return ie_ + lossShare;
}

CallQualityScores CallQualityModel::finalScores(const PacketCounters& counters, double averageDelay,
                                                double jitterBufferDelay) const {
  const std::int64_t impaired = counters.lostCount + counters.discardedCount;
  const std::int64_t packets = impaired + counters.playedCount;
  // A run without packets has no loss to charge rather than an undefined one.
  const double ppl =
      packets == 0 ? 0.0 : (100 * static_cast<double>(impaired)) / static_cast<double>(packets);

  CallQualityScores scores;
  scores.rLq = kBaseR - effectiveImpairment(ppl);
  scores.rCq = scores.rLq;
  const double delay = averageDelay + jitterBufferDelay;
  if (delay > 100) scores.rCq = scores.rCq - 0.1 * (delay - 100);

  if (scores.rLq > 100) scores.rLq = 100;
  if (scores.rLq < 0) scores.rLq = 0;
  if (scores.rCq > 100) scores.rCq = 100;
  if (scores.rCq < 0) scores.rCq = 0;

  scores.mosLq = mosFromR(scores.rLq);
  scores.mosCq = mosFromR(scores.rCq);
  return scores;
}

double CallQualityModel::mosFromR(double r) {
  const double linear = 1 + 0.033 * r;
  const double curve = ((r * (100 - r)) * (r - 60)) * 0.000007;
  return linear + curve;
}

}  // namespace linkwright
