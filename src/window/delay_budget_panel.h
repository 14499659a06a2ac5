#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "metrics/call_quality_model.h"
#include "metrics/delay_budget.h"

class QLabel;
class QTableWidget;

namespace linkwright {

class DelayBudgetBar;

// A window of its own, "delayBudget", that follows every run: where the
// mouth-to-ear delay comes from (a bar of the parts and their table), its
// G.114 planning band, and the terms of R-LQ and R-CQ.
class DelayBudgetPanel : public QWidget {
  Q_OBJECT

 public:
  explicit DelayBudgetPanel(QWidget* parent = nullptr);

  // A finished run: its delay figures (none when it played no packet) and
  // its rating terms, shown with this decimal separator.
  void showRun(const std::optional<DelayFigures>& delay, const RatingTerms& rating,
               char decimalSeparator);

  const std::optional<DelayFigures>& delay() const { return delay_; }
  const std::optional<RatingTerms>& rating() const { return rating_; }

 private:
  void showParts(char decimalSeparator);
  void showRating(char decimalSeparator);

  DelayBudgetBar* bar_ = nullptr;
  QLabel* headline_ = nullptr;
  QTableWidget* parts_ = nullptr;
  QLabel* verdict_ = nullptr;
  QTableWidget* terms_ = nullptr;
  std::optional<DelayFigures> delay_;
  std::optional<RatingTerms> rating_;
};

// A number with the given decimals and separator, never "-0".
QString panelNumberText(double value, int decimals, char decimalSeparator);

}  // namespace linkwright
