#pragma once

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "window/run_record.h"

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
// series) and the running R factor, on one time axis: zooming or panning
// one moves the other, never past the call. Zoom the time with the mouse
// wheel, a drag over a stretch or + and -; pan with Left / Right or a
// right-button drag; Home shows everything again. The delay and R axes keep
// the data's range. The pointer's packet is read out below
// the charts. Nothing is simulated again for it.
class PlotView : public QWidget {
  Q_OBJECT

 public:
  explicit PlotView(QWidget* parent = nullptr);

  // Shows the run's packets; `stale` says a later run stopped.
  void showRun(const RunRecord* run, bool stale);
  // Shows packets that are not a run's (a rated capture's) under `caption`.
  void showPackets(const std::vector<PacketPoint>& packets, const QString& caption);

  QChart& delayChart();
  QChart& qualityChart();
  // What the pointer is over: "12.34 s: delay 123.4 ms, played".
  QString readout() const;
  // The readout for the packet nearest `seconds` into the call, on the delay
  // chart or the R chart.
  void readAt(double seconds, bool delay);

 private:
  // Keeps both time axes on one range inside the call.
  void timeRangeChanged(QValueAxis* moved, double low, double high);
  // Puts a value axis back on `range` after a zoom or pan moved it.
  void keepRange(QValueAxis* axis, const std::pair<double, double>& range);
  static constexpr std::pair<double, double> kQualityRange{0, 100};
  QLabel* caption_ = nullptr;
  QChartView* delayView_ = nullptr;
  QChartView* qualityView_ = nullptr;
  QLineSeries* played_ = nullptr;
  QScatterSeries* discarded_ = nullptr;
  QScatterSeries* lost_ = nullptr;
  QLineSeries* runningR_ = nullptr;
  QValueAxis* delayTime_ = nullptr;
  QValueAxis* qualityTime_ = nullptr;
  QLabel* readout_ = nullptr;
  std::vector<PacketPoint> packets_;
  double endSeconds_ = 0;
  // The delay axis as fitted to the packets shown; empty before any.
  std::pair<double, double> delayRange_;
  bool syncing_ = false;
};

}  // namespace linkwright
