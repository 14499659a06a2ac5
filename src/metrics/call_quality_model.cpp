#include "metrics/call_quality_model.h"

namespace linkwright {

namespace {

// The running average weighs the newest packet 1/64: a memory of 64 packets,
// 1.28 s at the classic 20 ms interval. It stays in packets at any interval;
// it moves only the running R the quality plot draws, never a final score.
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
  return scoresOf(ratingTerms(counters, averageDelay, jitterBufferDelay));
}

RatingTerms CallQualityModel::ratingTerms(const PacketCounters& counters, double averageDelay,
                                          double jitterBufferDelay) const {
  const std::int64_t impaired = counters.lostCount + counters.discardedCount;
  const std::int64_t packets = impaired + counters.playedCount;
  // A run without packets has no loss to charge rather than an undefined one.
  const double ppl =
      packets == 0 ? 0.0 : (100 * static_cast<double>(impaired)) / static_cast<double>(packets);

  RatingTerms terms;
  terms.baseR = kBaseR;
  terms.codecIe = ie_;
  terms.packetLossPct = ppl;
  const double ieEff = effectiveImpairment(ppl);
  terms.lossImpairment = ieEff - ie_;
  terms.rDelayMs = averageDelay + jitterBufferDelay;

  // R-LQ and R-CQ take these very steps, so the terms are the run's own.
  terms.rLqUnclamped = kBaseR - ieEff;
  terms.rCqUnclamped = terms.rLqUnclamped;
  if (terms.rDelayMs > 100) {
    terms.delayImpairment = 0.1 * (terms.rDelayMs - 100);
    terms.rCqUnclamped = terms.rCqUnclamped - terms.delayImpairment;
  }

  terms.rLq = terms.rLqUnclamped;
  terms.rCq = terms.rCqUnclamped;
  if (terms.rLq > 100) terms.rLq = 100;
  if (terms.rLq < 0) terms.rLq = 0;
  if (terms.rCq > 100) terms.rCq = 100;
  if (terms.rCq < 0) terms.rCq = 0;
  return terms;
}

CallQualityScores CallQualityModel::scoresOf(const RatingTerms& terms) {
  CallQualityScores scores;
  scores.rLq = terms.rLq;
  scores.rCq = terms.rCq;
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
