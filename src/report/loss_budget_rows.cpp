/*
 * Lays out the loss budget as fixed rows: each path stage with its first-stage and every-stage
 * counts, then the two discard kinds and the total.
 */
#include "report/loss_budget_rows.h"

namespace linkwright {

std::array<LossBudgetRow, kLossBudgetRowCount> lossBudgetRows(const LossBudget& loss) {
  std::array<LossBudgetRow, kLossBudgetRowCount> rows;
  for (std::size_t i = 0; i < kLossStageCount; ++i) {
    rows[i] = {kLossStageTable[i].label, loss.firstStage[i], loss.everyStage[i]};
  }
  // Discard and total rows have no every-stage count; only the stage rows carry one.
  rows[kLossStageCount] = {"Jitter buffer, early", loss.discardedEarly, std::nullopt};
  rows[kLossStageCount + 1] = {"Jitter buffer, late", loss.discardedLate, std::nullopt};
  rows[kLossStageCount + 2] = {"Lost and discarded", loss.impairedPackets(), std::nullopt};
  return rows;
}

}  // namespace linkwright
