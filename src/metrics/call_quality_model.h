#pragma once

#include "engine/packet_outcome.h"

namespace linkwright {

struct CallQualityScores {
  double rLq = 0;  // clamped to 0..100
  double rCq = 0;  // clamped to 0..100
  double mosLq = 0;
  double mosCq = 0;
};

// The terms of a run's R factors, each as the model computes it: R-LQ is
// base - codecIe - lossImpairment, R-CQ that less delayImpairment, each then
// clamped to 0..100.
struct RatingTerms {
  double baseR = 0;
  double codecIe = 0;          // the codec's equipment impairment Ie
  double packetLossPct = 0;    // Ppl: lost and discarded packets, % of the run's
  double lossImpairment = 0;   // Ie_eff - Ie at Ppl
  double rDelayMs = 0;         // what R-CQ is charged for: average delay plus the jitter buffer's
  double delayImpairment = 0;  // 0.1 per ms above 100 ms, else 0
  double rLqUnclamped = 0;
  double rCqUnclamped = 0;
  double rLq = 0;  // clamped to 0..100
  double rCq = 0;  // clamped to 0..100
};

// Rates the call on the R-factor scale from its impaired packets.
class CallQualityModel {
 public:
  // The R factor of a path with no impairment beyond the codec's.
  static constexpr double kBaseR = 93;

  CallQualityModel(double codecIe, double codecBpl) : ie_(codecIe), bpl_(codecBpl) {}

  // Feeds one packet, in packet order; returns the running R factor.
  double recordPacket(bool impaired);
  // Ie_eff for a packet-loss percentage Ppl (0 to 100).
  double effectiveImpairment(double ppl) const;
  // The four scores over the whole run. averageDelay is the jitter buffer's
  // final average delay (ms); jitterBufferDelay is 0 without a jitter buffer.
  CallQualityScores finalScores(const PacketCounters& counters, double averageDelay,
                                double jitterBufferDelay) const;
  // The terms behind finalScores, which computes through them.
  RatingTerms ratingTerms(const PacketCounters& counters, double averageDelay,
                          double jitterBufferDelay) const;
  // The scores of a run from its terms.
  static CallQualityScores scoresOf(const RatingTerms& terms);

  static double mosFromR(double r);

  double impairmentAverage() const { return impairmentAverage_; }

 private:
  double ie_;
  double bpl_;
  double impairmentAverage_ = 0;
};

}  // namespace linkwright
