#pragma once

#include <cstdint>

namespace linkwright {

// The burst ratio of a packet sequence, BurstR = 1 / (p + q): p the share of
// good packets followed by an impaired one, q the share of impaired packets
// followed by a good one. 1 for a random loss pattern, above 1 for bursts.
class BurstRatioCounter {
 public:
  // Called once per packet, in packet order.
  void recordPacket(bool impaired) {
    if (impaired) {
      ++impaired_;
      if (hasPrevious_ && !previousImpaired_) ++goodToImpaired_;
    } else {
      ++good_;
      if (previousImpaired_) ++impairedToGood_;
    }
    previousImpaired_ = impaired;
    hasPrevious_ = true;
  }

  // 1 when the sequence has no good or no impaired packet.
  double burstRatio() const;

 private:
  std::int64_t good_ = 0;
  std::int64_t impaired_ = 0;
  std::int64_t goodToImpaired_ = 0;
  std::int64_t impairedToGood_ = 0;
  bool previousImpaired_ = false;
  bool hasPrevious_ = false;
};

}  // namespace linkwright
