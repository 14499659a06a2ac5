#pragma once

#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace linkwright {

class RunRecord;

// The last run's packets as charts that resize with the view: the delay of
// each packet over the call's time (played, discarded and lost as separate
// series) and the running R factor. Zoom with the mouse wheel, a dragged
// rectangle or + and -; pan with the arrow keys or a right-button drag;
// Home shows everything again. Nothing is simulated again for it.
class PlotView : public QWidget {
  Q_OBJECT

 public:
  explicit PlotView(QWidget* parent = nullptr);

  // Shows the run's packets; `stale` says a later run stopped.
  void showRun(const RunRecord* run, bool stale);

  QChart& delayChart();
  QChart& qualityChart();

 private:
  QLabel* caption_ = nullptr;
  QChartView* delayView_ = nullptr;
  QChartView* qualityView_ = nullptr;
  QLineSeries* played_ = nullptr;
  QScatterSeries* discarded_ = nullptr;
  QScatterSeries* lost_ = nullptr;
  QLineSeries* runningR_ = nullptr;
};

}  // namespace linkwright
