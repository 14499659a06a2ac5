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

// Counts a call's packets into a LossBudget: one count per packet, by the
// set of stages that lost it and by the jitter buffer's reason, so that the
// run's loop takes no branch for it.
class LossBudgetCounter {
 public:
  // Called once per packet.
  void record(const PacketOutcome& packet) {
    ++byStages_[packet.lossStages];
    ++byDiscardReason_[static_cast<std::size_t>(packet.discardReason)];
  }

  LossBudget budget() const;

 private:
  std::array<std::int64_t, 256> byStages_{};       // indexed by LossStageMask
  std::array<std::int64_t, 3> byDiscardReason_{};  // indexed by DiscardReason
};

}  // namespace linkwright
