#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "metrics/loss_budget.h"

namespace linkwright {

// One row of "where the loss comes from": a stage of the path, a reason of
// the jitter buffer's, or the total of the lost and discarded packets.
struct LossBudgetRow {
  std::string_view label;
  std::int64_t packets = 0;  // at the first stage on the path that lost them, or of this kind
  std::optional<std::int64_t> everyStage;  // stages only: every packet the stage lost
};

// The stages in path order, then the early and the late discards, then the
// total.
inline constexpr std::size_t kLossBudgetRowCount = kLossStageCount + 3;

std::array<LossBudgetRow, kLossBudgetRowCount> lossBudgetRows(const LossBudget& loss);

}  // namespace linkwright
