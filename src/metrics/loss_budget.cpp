/*
 * Turns per-packet counts into a LossBudget: budget() expands a counter's tallies by stage mask
 * and discard reason into per-stage totals, and add() sums budgets field by field.
 */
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

LossBudget LossBudgetCounter::budget() const {
  // Each mask fits a byte, so it indexes the 256 tallies, and each stage is one bit of it.
  static_assert(sizeof(LossStageMask) == 1 && kLossStageCount <= 8);
  LossBudget budget;
  for (std::size_t stages = 0; stages < byStages_.size(); ++stages) {
    const std::int64_t count = byStages_[stages];
    budget.packets += count;
    // Mask 0 means no stage lost the packet, so it counts only as a packet.
    if (stages == 0 || count == 0) continue;
    budget.lostPackets += count;
    const auto mask = static_cast<LossStageMask>(stages);
    budget.firstStage[static_cast<std::size_t>(firstLossStage(mask))] += count;
    // For example, mask 0b101 with count 4 adds 4 to everyStage[0] and everyStage[2].
    for (std::size_t i = 0; i < kLossStageCount; ++i) {
      if ((mask >> i) & 1u) budget.everyStage[i] += count;
    }
  }
  budget.discardedEarly = byDiscardReason_[static_cast<std::size_t>(DiscardReason::kEarly)];
  budget.discardedLate = byDiscardReason_[static_cast<std::size_t>(DiscardReason::kLate)];
  return budget;
}

}  // namespace linkwright
