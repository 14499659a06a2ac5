#pragma once

#include <cstdint>

namespace linkwright {

// The four results of LossRunCounters::finish.
struct LossRunResult {
  double gapLossFraction = 0;
  double burstLossFraction = 0;
  double burstLengthPackets = 0;
  double gapLengthPackets = 0;
};

// Sorts impaired packets (lost or discarded) into bursts and gaps by the
// length of the good runs between them. Constant work per packet.
class LossRunCounters {
 public:
  // Good packets that end a burst (the extended report's Gmin): counted in
  // packets at any interval, 320 ms at the classic 20 ms.
  static constexpr std::int32_t kGapThreshold = 16;

  // Called once per packet, in packet order.
  void recordPacket(bool impaired);
  // Called once after the last packet; lostCount excludes discards.
  // Changes the counters, so it must not be called twice.
  LossRunResult finish(std::int64_t lostCount);

  std::int32_t goodRunLength = 0;
  std::int32_t lossRunState = 0;
  std::int32_t totalPackets = 0;
  std::int32_t c11 = 0;
  std::int32_t c13 = 0;
  std::int32_t c14 = 0;
  std::int32_t c22 = 0;
  std::int32_t c23 = 0;
  std::int32_t c33 = 0;
};

}  // namespace linkwright
