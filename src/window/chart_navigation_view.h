#pragma once

#include <QChartView>
#include <QPoint>

namespace linkwright {

// A chart view whose time axis pans and zooms without touching its data:
// wheel and + / - zoom about the centre, a left drag zooms into the stretch
// dragged over, a right drag or Left / Right pan, Home resets. The value
// axis is left as it is.
class ChartNavigationView : public QChartView {
  Q_OBJECT

 public:
  explicit ChartNavigationView(QChart* chart, QWidget* parent = nullptr);

 signals:
  // The pointer is over the chart at this value (x, y in the axes' units).
  void pointerAt(const QPointF& value);
  void pointerLeft();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Narrows the time axis by `factor` about the centre (widens below 1).
  void zoomTime(qreal factor);

  bool panning_ = false;
  QPoint lastPan_;
};

}  // namespace linkwright
