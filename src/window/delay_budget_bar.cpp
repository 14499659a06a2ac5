/*
 * Paints a call's delay parts as one horizontal bar, each part in its own colour and laid end to
 * end, against a millisecond scale with two dashed planning lines. setFigures stores the figures
 * and asks for a repaint; paintEvent turns milliseconds into pixels through xOf, whose scale
 * scaleMs works out again from the stored figures on each call.
 */
#include "window/delay_budget_bar.h"

#include <QPainter>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

namespace linkwright {

namespace {

constexpr int kMargin = 8;
constexpr int kBarTop = 22;
constexpr int kBarHeight = 28;
// The scale reaches past the caution line even for short delays, so the
// bands always show.
constexpr double kLeastScaleMs = 450;
constexpr std::array<double, 2> kPlanningLinesMs{150, 400};

// Twelve colours that stay apart side by side.
constexpr std::array<QRgb, kDelayPartCount> kColours{0x1f77b4, 0xaec7e8, 0xff7f0e, 0xffbb78,
                                                     0x2ca02c, 0x98df8a, 0xd62728, 0xff9896,
                                                     0x9467bd, 0xc5b0d5, 0x8c564b, 0xe377c2};

}  // namespace

DelayBudgetBar::DelayBudgetBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("delayBudgetBar"));
}

void DelayBudgetBar::setFigures(const std::optional<DelayFigures>& figures) {
  figures_ = figures;
  update();
}

// Indexes kColours by the part's enum value, so each part value must lie below kDelayPartCount.
QColor DelayBudgetBar::colourOf(DelayPart part) {
  return QColor(kColours[static_cast<std::size_t>(part)]);
}

// Adds the clamped means, then rounds 5% above them up to whole hundreds: a 420 ms total gives
// ceil(4.41) * 100 = 500, while a 100 ms total gives 200, which is raised to 450.
double DelayBudgetBar::scaleMs() const {
  double total = 0;
  if (figures_) {
    for (const PartFigures& part : figures_->parts) total += std::max(part.meanMs, 0.0);
  }
  // Whole hundreds, a little beyond the bar.
  return std::max(kLeastScaleMs, std::ceil(total * 1.05 / 100) * 100);
}

// For a width of 560 the span is 544 pixels, so 150 ms on a 450 ms scale lands at 8 + 181 = 189.
int DelayBudgetBar::xOf(double delayMs) const {
  const double span = width() - 2 * kMargin;
  return kMargin + static_cast<int>(std::lround(span * delayMs / scaleMs()));
}

// The bar's vertical middle, 22 + 14 = 36 pixels down.
int DelayBudgetBar::barRow() const {
  return kBarTop + kBarHeight / 2;
}

QSize DelayBudgetBar::sizeHint() const {
  return {560, kBarTop + kBarHeight + 24};
}

QSize DelayBudgetBar::minimumSizeHint() const {
  return {240, kBarTop + kBarHeight + 24};
}

void DelayBudgetBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const QRect bar(xOf(0), kBarTop, xOf(scaleMs()) - xOf(0), kBarHeight);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(bar.adjusted(0, 0, -1, -1));

  // Negative means (core jitter can average below zero) take no room.
  if (figures_) {
    double startMs = 0;
    // Parts are stacked in table order, and each one starts where the one before it ended. A part
    // whose rounded width is zero is skipped.
    for (const DelayPartInfo& info : kDelayPartTable) {
      const double meanMs =
          std::max(figures_->parts[static_cast<std::size_t>(info.part)].meanMs, 0.0);
      const int left = xOf(startMs);
      const int right = xOf(startMs + meanMs);
      if (right > left) {
        // Fills one pixel inside the top and bottom edges so the outline drawn above stays
        // visible.
        painter.fillRect(QRect(left, kBarTop + 1, right - left, kBarHeight - 2),
                         colourOf(info.part));
      }
      startMs += meanMs;
    }
  }

  // The planning lines, labelled above the bar; the scale's end below it.
  painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
  for (const double lineMs : kPlanningLinesMs) {
    const int x = xOf(lineMs);
    painter.drawLine(x, kBarTop - 4, x, kBarTop + kBarHeight + 4);
    painter.drawText(QRect(x - 40, 2, 80, kBarTop - 6), Qt::AlignCenter,
                     QStringLiteral("%1 ms").arg(lineMs));
  }
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(QRect(xOf(0), kBarTop + kBarHeight + 4, 60, 18), Qt::AlignLeft,
                   QStringLiteral("0"));
  painter.drawText(QRect(xOf(scaleMs()) - 80, kBarTop + kBarHeight + 4, 80, 18), Qt::AlignRight,
                   QStringLiteral("%1 ms").arg(scaleMs()));
}

}  // namespace linkwright
