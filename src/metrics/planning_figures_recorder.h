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
  LossBudget loss;
};

// Follows one call's packets for its planning figures; constant work and no
// memory per packet.
class PlanningFiguresRecorder {
 public:
  // Called once per packet, in packet order.
  void record(const PacketOutcome& packet) {
    burstRatio_.recordPacket(packet.impaired());
    lossBudget_.record(packet);
    playedDelaySumMs_ += packet.fate == PacketFate::kPlayed ? packet.loggedDelay : 0.0;
  }

  PlanningFigures figures(const RunParameters& parameters) const;

 private:
  BurstRatioCounter burstRatio_;
  LossBudgetCounter lossBudget_;
  double playedDelaySumMs_ = 0;
};

}  // namespace linkwright
