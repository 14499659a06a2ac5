#pragma once

#include <QChartView>
#include <QPoint>

namespace linkwright {

// A chart view whose chart pans and zooms without touching its data: wheel
// and + / - zoom about the centre, a left drag zooms into a rectangle, a
// right drag or the arrow keys pan, Home resets.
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
  bool panning_ = false;
  QPoint lastPan_;
};

}  // namespace linkwright
