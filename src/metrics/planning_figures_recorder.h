#pragma once

#include <cstdint>
#include <optional>

#include "engine/packet_outcome.h"
#include "engine/run_parameters.h"
#include "metrics/burst_ratio_counter.h"
#include "metrics/loss_budget.h"
#include "metrics/standard_rating.h"

namespace linkwright {

// The figures a planner compares with other tools: the standard rating and
// where the loss comes from.
struct PlanningFigures {
  std::optional<StandardRating> standard;  // none when no packet was played
  // None where no stage of the path is known to have lost a packet: a
  // capture shows that a packet is missing, not where it went.
  std::optional<LossBudget> loss;
};

// Follows one call's packets for its planning figures; constant work and no
// memory per packet.
class PlanningFiguresRecorder {
 public:
  // Called once per packet, in packet order.
  void record(const PacketOutcome& packet) {
    burstRatio_.recordPacket(packet.impaired());
    lossBudget_.record(packet);
    ++packets_;
    impairedPackets_ += packet.impaired() ? 1 : 0;
    playedDelaySumMs_ += packet.fate == PacketFate::kPlayed ? packet.loggedDelay : 0.0;
  }

  // The standard rating and the loss budget of the packets recorded.
  PlanningFigures figures(const RunParameters& parameters) const;
  // The standard rating alone, for packets whose losses name no stage; none
  // when no packet was played.
  std::optional<StandardRating> standard(const RunParameters& parameters) const;

 private:
  BurstRatioCounter burstRatio_;
  LossBudgetCounter lossBudget_;
  std::int64_t packets_ = 0;
  std::int64_t impairedPackets_ = 0;  // lost or discarded
  double playedDelaySumMs_ = 0;
};

}  // namespace linkwright
