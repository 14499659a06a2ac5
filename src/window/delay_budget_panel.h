#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "metrics/call_quality_model.h"
#include "metrics/delay_budget.h"
#include "metrics/path_capacity.h"
#include "metrics/planning_figures_recorder.h"
#include "run/run_simulation.h"

class QLabel;
class QTableWidget;

namespace linkwright {

class DelayBudgetBar;

// A window of its own, "delayBudget", that follows every run, in three tabs:
// where the mouth-to-ear delay comes from (a bar of the parts and their
// table) and its G.114 planning band; the terms of R-LQ and R-CQ and beside
// them the standard rating's; where the loss comes from.
class DelayBudgetPanel : public QWidget {
  Q_OBJECT

 public:
  explicit DelayBudgetPanel(QWidget* parent = nullptr);

  // A finished run, shown with this decimal separator: its delay figures
  // (none when it played no packet), its rating terms and, when the run
  // computed them, its planning figures.
  void showRun(const RunSummary& summary, char decimalSeparator);

  // The capacity of the path a run took, worked out from its settings; a
  // setting it cannot read shows as the run would name it.
  void showCapacity(const Scenario& scenario, char decimalSeparator);
  // No path to size (a rated capture).
  void clearCapacity(const QString& reason);

  const std::optional<DelayFigures>& delay() const { return delay_; }
  const std::optional<PathCapacity>& capacity() const { return capacity_; }
  const std::optional<RatingTerms>& rating() const { return rating_; }
  const std::optional<PlanningFigures>& planning() const { return planning_; }

 private:
  QWidget* buildDelayTab();
  QWidget* buildRatingTab();
  QWidget* buildLossTab();
  QWidget* buildCapacityTab();
  void showParts(char decimalSeparator);
  void showRating(char decimalSeparator);
  void showStandard(char decimalSeparator);
  void showLoss(char decimalSeparator);

  DelayBudgetBar* bar_ = nullptr;
  QLabel* headline_ = nullptr;
  QTableWidget* parts_ = nullptr;
  QLabel* verdict_ = nullptr;
  QTableWidget* terms_ = nullptr;
  QTableWidget* standard_ = nullptr;
  QLabel* standardNote_ = nullptr;
  QLabel* lossHeadline_ = nullptr;
  QTableWidget* loss_ = nullptr;
  QLabel* capacityHeadline_ = nullptr;
  QTableWidget* capacityLinks_ = nullptr;
  QLabel* capacityNote_ = nullptr;
  std::optional<PathCapacity> capacity_;
  std::optional<DelayFigures> delay_;
  std::optional<RatingTerms> rating_;
  double mosCq_ = 0;
  std::optional<PlanningFigures> planning_;
};

// A number with the given decimals and separator, never "-0".
QString panelNumberText(double value, int decimals, char decimalSeparator);

}  // namespace linkwright
