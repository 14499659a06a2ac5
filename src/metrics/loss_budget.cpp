#include "metrics/loss_budget.h"

namespace linkwright {

void LossBudget::add(const LossBudget& other) {
  packets += other.packets;
  lostPackets += other.lostPackets;
  for (std::size_t i = 0; i < kLossStageCount; ++i) {
    firstStage[i] += other.firstStage[i];
    everyStage[i] += other.everyStage[i];
  }
  discardedEarly += other.discardedEarly;
  discardedLate += other.discardedLate;
}

}  // namespace linkwright
