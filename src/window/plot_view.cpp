#include "window/plot_view.h"

#include <QChart>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <vector>

#include "scenario/codec_table.h"
#include "window/chart_navigation_view.h"
#include "window/run_record.h"

namespace linkwright {

namespace {

// Packet n starts n frames into the call.
constexpr double kSecondsPerPacket = kVoiceFrameMs / 1000;
// Room above and below the delays, as a share of their range.
constexpr double kMargin = 0.05;

QChart* newChart(const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->legend()->setVisible(true);
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

QValueAxis* addAxis(QChart& chart, const QString& title, Qt::Alignment where) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  chart.addAxis(axis, where);
  return axis;
}

void attach(QChart& chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y) {
  chart.addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

QScatterSeries* scatter(const QString& name) {
  auto* series = new QScatterSeries;
  series->setName(name);
  series->setMarkerSize(5);
  return series;
}

// The chart's theme colours each series as it is added; the window's own
// colours are set after that.
void colour(QXYSeries* series, QColor colour) {
  series->setColor(colour);
  if (auto* points = qobject_cast<QScatterSeries*>(series)) points->setBorderColor(colour);
}

// Sets an axis to span the values, with room for the markers at the edges.
void fit(QValueAxis* axis, double low, double high, double margin) {
  const double room = low < high ? (high - low) * margin : 1;
  axis->setRange(low - room, high + room);
}

}  // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("plotViewPanel"));
  caption_ = new QLabel(QStringLiteral("No run yet"), this);
  caption_->setObjectName(QStringLiteral("plotViewCaption"));

  QChart* delay = newChart(QStringLiteral("Packet delay"));
  played_ = new QLineSeries;
  played_->setName(QStringLiteral("Played"));
  discarded_ = scatter(QStringLiteral("Discarded"));
  lost_ = scatter(QStringLiteral("Lost (no delay: marked at the foot)"));
  QValueAxis* delayX = addAxis(*delay, QStringLiteral("Time (s)"), Qt::AlignBottom);
  QValueAxis* delayY = addAxis(*delay, QStringLiteral("Delay (ms)"), Qt::AlignLeft);
  for (QAbstractSeries* series :
       {static_cast<QAbstractSeries*>(played_), static_cast<QAbstractSeries*>(discarded_),
        static_cast<QAbstractSeries*>(lost_)}) {
    attach(*delay, series, delayX, delayY);
  }
  colour(played_, Qt::black);
  colour(discarded_, QColor(0, 160, 0));
  colour(lost_, QColor(255, 0, 0));

  QChart* quality = newChart(QStringLiteral("Call quality"));
  runningR_ = new QLineSeries;
  runningR_->setName(QStringLiteral("Running R factor"));
  QValueAxis* qualityX = addAxis(*quality, QStringLiteral("Time (s)"), Qt::AlignBottom);
  QValueAxis* qualityY = addAxis(*quality, QStringLiteral("R"), Qt::AlignLeft);
  qualityY->setRange(0, 100);
  attach(*quality, runningR_, qualityX, qualityY);
  colour(runningR_, QColor(0, 0, 192));

  delayView_ = new ChartNavigationView(delay, this);
  delayView_->setObjectName(QStringLiteral("delayChart"));
  qualityView_ = new ChartNavigationView(quality, this);
  qualityView_->setObjectName(QStringLiteral("qualityChart"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption_);
  layout->addWidget(delayView_, 3);
  layout->addWidget(qualityView_, 2);
  setMinimumSize(320, 360);
}

QChart& PlotView::delayChart() {
  return *delayView_->chart();
}

QChart& PlotView::qualityChart() {
  return *qualityView_->chart();
}

void PlotView::showRun(const RunRecord* run, bool stale) {
  QList<QPointF> played;
  QList<QPointF> discarded;
  QList<QPointF> lost;
  QList<QPointF> runningR;
  double lowest = 0;
  double highest = 0;
  double end = 0;
  std::vector<double> lostAt;
  if (run != nullptr) {
    bool first = true;
    for (const PacketPoint& packet : run->packets()) {
      const double seconds = static_cast<double>(packet.index) * kSecondsPerPacket;
      if (packet.runningR) runningR.append(QPointF(seconds, *packet.runningR));
      end = seconds;
      if (packet.fate == PacketFate::kLost) {
        lostAt.push_back(seconds);
        continue;
      }
      const QPointF point(seconds, packet.delayMs);
      (packet.fate == PacketFate::kPlayed ? played : discarded).append(point);
      lowest = first ? packet.delayMs : std::min(lowest, packet.delayMs);
      highest = first ? packet.delayMs : std::max(highest, packet.delayMs);
      first = false;
    }
  }
  // A lost packet has no delay (the log's figure for it is far below every
  // other): it is marked along the foot of the received packets' range.
  const double foot = lowest - (lowest < highest ? (highest - lowest) * kMargin : 1);
  for (const double seconds : lostAt) lost.append(QPointF(seconds, foot));
  played_->replace(played);
  discarded_->replace(discarded);
  lost_->replace(lost);
  runningR_->replace(runningR);

  for (QChart* chart : {&delayChart(), &qualityChart()}) {
    chart->zoomReset();
    fit(qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).front()), 0, end, 0);
  }
  fit(qobject_cast<QValueAxis*>(delayChart().axes(Qt::Vertical).front()), lowest, highest,
      2 * kMargin);

  if (run == nullptr) {
    caption_->setText(QStringLiteral("No run yet"));
  } else {
    caption_->setText(QStringLiteral("Run %1%2")
                          .arg(run->number())
                          .arg(stale
                                   ? QStringLiteral(" (a later run stopped: these are from run %1)")
                                         .arg(run->number())
                                   : QString()));
  }
}

}  // namespace linkwright
