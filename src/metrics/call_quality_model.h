#pragma once

#include "engine/packet_outcome.h"

namespace linkwright {

struct CallQualityScores {
  double rLq = 0;  // clamped to 0..100
  double rCq = 0;  // clamped to 0..100
  double mosLq = 0;
  double mosCq = 0;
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

  static double mosFromR(double r);

  double impairmentAverage() const { return impairmentAverage_; }

 private:
  double ie_;
  double bpl_;
  double impairmentAverage_ = 0;
};

}  // namespace linkwright
