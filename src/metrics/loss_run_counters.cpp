#include "metrics/loss_run_counters.h"

namespace linkwright {

void LossRunCounters::recordPacket(bool impaired) {
  if (!impaired) {
    ++goodRunLength;
    return;
  }
  totalPackets += goodRunLength + 1;
  if (goodRunLength > kGapThreshold) {
    // A long good run ends: this loss opens a burst, or continues the gap
    // state when the previous loss also ended a long run.
    if (lossRunState == 1) {
      ++c14;
    } else {
      ++c13;
    }
    lossRunState = 1;
    c11 += goodRunLength;
  } else {
    ++lossRunState;
    if (goodRunLength == 0) {
      ++c33;
    } else {
      ++c23;
      c22 += goodRunLength - 1;
    }
  }
  goodRunLength = 0;
}

LossRunResult LossRunCounters::finish(std::int64_t lostCount) {
  totalPackets += goodRunLength;
  c11 += goodRunLength;
  if (c14 + c11 + c13 == 0) c11 = 1;

  LossRunResult result;
  result.gapLossFraction = static_cast<double>(c14) / static_cast<double>(c14 + c11 + c13);

  // A long stretch of losses with no long good run before it still counts as
  // one burst; discards do not count toward that length.
  if (c13 == 0 && lostCount > 100) c13 = 1;

  if (c13 > 0) {
    const auto bursts = static_cast<double>(c13);
    result.burstLossFraction =
        static_cast<double>(c13 + c23) / static_cast<double>(c13 + 2 * c23 + c33 + c22);
    result.gapLengthPackets = static_cast<double>(c11 + c13 + c14) / bursts;
    result.burstLengthPackets = static_cast<double>(c13 + 2 * c23 + c22 + c33) / bursts;
  } else {
    result.burstLossFraction = 0;
    result.burstLengthPackets = 0;
    result.gapLengthPackets = static_cast<double>(totalPackets);
  }
  return result;
}

}  // namespace linkwright
