#pragma once

#include <array>
#include <cstdint>

#include "engine/loss_stage.h"
#include "engine/packet_outcome.h"

namespace linkwright {

// Where a call's impaired packets were lost or discarded. A packet lost by
// several stages counts once in firstStage, at the first of them on the path,
// and once in everyStage for each of them.
struct LossBudget {
  std::int64_t packets = 0;
  std::int64_t lostPackets = 0;
  std::array<std::int64_t, kLossStageCount> firstStage{};  // indexed by LossStage
  std::array<std::int64_t, kLossStageCount> everyStage{};  // indexed by LossStage
  std::int64_t discardedEarly = 0;  // arrived too far before the buffer's average delay
  std::int64_t discardedLate = 0;   // arrived too far after it

  std::int64_t impairedPackets() const { return lostPackets + discardedEarly + discardedLate; }
  // Adds another call's counts, e.g. for the runs of a batch.
  void add(const LossBudget& other);
};

// Counts a call's packets into a LossBudget; constant work per packet.
class LossBudgetCounter {
 public:
  // Called once per packet.
  void record(const PacketOutcome& packet) {
    ++budget_.packets;
    if (packet.lossStages != 0) {
      ++budget_.lostPackets;
      ++budget_.firstStage[static_cast<std::size_t>(firstLossStage(packet.lossStages))];
      for (std::size_t i = 0; i < kLossStageCount; ++i) {
        budget_.everyStage[i] += (packet.lossStages >> i) & 1u;
      }
    } else if (packet.discardReason == DiscardReason::kEarly) {
      ++budget_.discardedEarly;
    } else if (packet.discardReason == DiscardReason::kLate) {
      ++budget_.discardedLate;
    }
  }

  const LossBudget& budget() const { return budget_; }

 private:
  LossBudget budget_;
};

}  // namespace linkwright
