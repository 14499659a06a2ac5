/*
 * A chart view that changes only the horizontal extent of the plot in response to the wheel, the
 * keys and the mouse, and reports where the pointer is in axis values. Zooming goes through
 * zoomTime, which narrows or widens the plot area about its centre and hands that rectangle to the
 * chart; panning scrolls the chart sideways. A right-button drag is tracked by panning_ and
 * lastPan_ from press through move to release, while other buttons are left to QChartView's rubber
 * band.
 */
#include "window/chart_navigation_view.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

namespace linkwright {

namespace {

// Each step narrows or widens the visible time span by this factor, so two steps in and two out
// return to the same span.
constexpr qreal kZoomStep = 1.25;
// Each Left or Right key press scrolls the chart by this many pixels.
constexpr qreal kPanPixels = 40;

}  // namespace

ChartNavigationView::ChartNavigationView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent) {
  // The time axis only: a drag picks a stretch of the call.
  setRubberBand(QChartView::HorizontalRubberBand);
  setFocusPolicy(Qt::StrongFocus);
  setRenderHint(QPainter::Antialiasing, false);
  setMouseTracking(true);
}

void ChartNavigationView::enterEvent(QEnterEvent* event) {
  // + - Home and the arrows work as soon as the pointer is on the chart,
  // unless the user is typing in a box.
  QWidget* focus = QApplication::focusWidget();
  // A focused line edit, spin box or editable combo box means the user is typing, and taking the
  // focus away would send their next keys to the chart.
  const bool typing =
      qobject_cast<QLineEdit*>(focus) != nullptr ||
      qobject_cast<QAbstractSpinBox*>(focus) != nullptr ||
      (qobject_cast<QComboBox*>(focus) != nullptr && qobject_cast<QComboBox*>(focus)->isEditable());
  if (!typing) setFocus(Qt::MouseFocusReason);
  QChartView::enterEvent(event);
}

void ChartNavigationView::leaveEvent(QEvent* event) {
  emit pointerLeft();
  QChartView::leaveEvent(event);
}

// For example, a plot area 800 px wide centred at x 500 with factor 1.25 gives a 640 px rectangle
// from 180 to 820, which zoomIn spreads over the whole plot; the height is untouched, so the value
// axis keeps its range.
void ChartNavigationView::zoomTime(qreal factor) {
  QRectF area = chart()->plotArea();
  const qreal centre = area.center().x();
  area.setWidth(area.width() / factor);
  area.moveLeft(centre - area.width() / 2);
  chart()->zoomIn(area);
}

void ChartNavigationView::wheelEvent(QWheelEvent* event) {
  // Only the vertical wheel angle counts, and only its sign matters: each event zooms exactly one
  // step, however far the wheel turned.
  const int steps = event->angleDelta().y();
  if (steps == 0) return;
  zoomTime(steps > 0 ? kZoomStep : 1 / kZoomStep);
  event->accept();
}

void ChartNavigationView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    // = is unshifted + on many keyboards, so it also zooms in.
    case Qt::Key_Equal:
      zoomTime(kZoomStep);
      break;
    case Qt::Key_Minus:
      zoomTime(1 / kZoomStep);
      break;
    case Qt::Key_Left:
      chart()->scroll(-kPanPixels, 0);
      break;
    case Qt::Key_Right:
      chart()->scroll(kPanPixels, 0);
      break;
    case Qt::Key_Home:
      chart()->zoomReset();
      break;
    default:
      // Any other key goes to QChartView and is not accepted here.
      QChartView::keyPressEvent(event);
      return;
  }
  event->accept();
}

void ChartNavigationView::mousePressEvent(QMouseEvent* event) {
  // The rubber band's own right click would zoom out; a right drag pans.
  if (event->button() == Qt::RightButton) {
    panning_ = true;
    lastPan_ = event->position().toPoint();
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

void ChartNavigationView::mouseMoveEvent(QMouseEvent* event) {
  // The view position is mapped to scene and then to chart coordinates, so plotArea and mapToValue
  // see it as the chart does.
  const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
  if (chart()->plotArea().contains(inChart)) {
    emit pointerAt(chart()->mapToValue(inChart));
  } else {
    // Outside the plot area, e.g. over the axis labels, the pointer counts as having left.
    emit pointerLeft();
  }
  if (panning_) {
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - lastPan_;
    // Scrolling by the negated movement makes the data follow the pointer: a drag 30 px to the
    // right scrolls by -30 and shows earlier times.
    chart()->scroll(-moved.x(), 0);
    // lastPan_ is moved on every event, so each scroll is the step since the previous move, not
    // since the press.
    lastPan_ = at;
    event->accept();
    return;
  }
  QChartView::mouseMoveEvent(event);
}

void ChartNavigationView::mouseReleaseEvent(QMouseEvent* event) {
  // Only the right button's release ends a pan; any other release passes to QChartView.
  if (panning_ && event->button() == Qt::RightButton) {
    panning_ = false;
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

}  // namespace linkwright
