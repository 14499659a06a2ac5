#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "metrics/delay_budget.h"

namespace linkwright {

// One horizontal bar of the mean delay parts stacked in path order, on a
// scale in ms with the G.114 planning lines at 150 and 400 ms.
class DelayBudgetBar : public QWidget {
  Q_OBJECT

 public:
  explicit DelayBudgetBar(QWidget* parent = nullptr);

  // The figures to draw; none draws the scale alone.
  void setFigures(const std::optional<DelayFigures>& figures);

  // The colour of a part, in its bar and beside its row of the table.
  static QColor colourOf(DelayPart part);
  // Where a delay lies on the bar, in the widget's pixels.
  int xOf(double delayMs) const;
  // The pixel row through the middle of the bar.
  int barRow() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scaleMs() const;

  std::optional<DelayFigures> figures_;
};

}  // namespace linkwright
