#pragma once

#include <cstdint>

namespace linkwright {

// The burst ratio of a packet sequence, BurstR = 1 / (p + q): p the share of
// good packets followed by an impaired one, q the share of impaired packets
// followed by a good one. 1 for a random loss pattern, above 1 for bursts.
class BurstRatioCounter {
 public:
  // Called once per packet, in packet order. Without branches: the run's
  // loop pays for it on every packet.
  void recordPacket(bool impaired) {
    const std::int64_t now = impaired ? 1 : 0;
    ++packets_;
    impaired_ += now;
    goodToImpaired_ += goodBefore_ & now;
    impairedToGood_ += impairedBefore_ & (now ^ 1);
    goodBefore_ = now ^ 1;
    impairedBefore_ = now;
  }

  // 1 when the sequence has no good or no impaired packet.
  double burstRatio() const;

 private:
  std::int64_t packets_ = 0;
  std::int64_t impaired_ = 0;
  std::int64_t goodToImpaired_ = 0;
  std::int64_t impairedToGood_ = 0;
  // 1 when the packet before was good, resp. impaired; both 0 before the first.
  std::int64_t goodBefore_ = 0;
  std::int64_t impairedBefore_ = 0;
};

}  // namespace linkwright
