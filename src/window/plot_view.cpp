#include "window/plot_view.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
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
  chart->legend()->setShowToolTips(true);
  // Every pixel to the plot and its labels: Qt Charts cuts labels to "…"
  // first when a chart is short.
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setBackgroundRoundness(0);
  return chart;
}

// 1, 2 or 5 times a power of ten, cutting `span` into about `parts` parts.
double niceStep(double span, int parts) {
  if (!(span > 0)) return 1;
  const double rough = span / parts;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10 * power;
}

// About one tick label every this many pixels: labels never crowd into "…".
constexpr double kPixelsPerTick = 70;

// Ticks on round values whatever the range: a zoom keeps them round, and a
// small chart gets fewer of them.
void useNiceTicks(QValueAxis* axis, const QChart& chart) {
  double pixels = 400;
  if (chart.plotArea().isValid()) {
    pixels = axis->orientation() == Qt::Horizontal ? chart.plotArea().width()
                                                   : chart.plotArea().height();
  }
  const int parts = std::clamp(static_cast<int>(pixels / kPixelsPerTick), 2, 8);
  const double step = niceStep(axis->max() - axis->min(), parts);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  axis->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f"));
}

QValueAxis* addAxis(QChart& chart, const QString& title, Qt::Alignment where) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  chart.addAxis(axis, where);
  QChart* owner = &chart;
  QObject::connect(axis, &QValueAxis::rangeChanged, axis,
                   [axis, owner] { useNiceTicks(axis, *owner); });
  QObject::connect(owner, &QChart::plotAreaChanged, axis,
                   [axis, owner] { useNiceTicks(axis, *owner); });
  useNiceTicks(axis, chart);
  return axis;
}

QString fateWord(PacketFate fate) {
  switch (fate) {
    case PacketFate::kPlayed:
      return QStringLiteral("played");
    case PacketFate::kDiscarded:
      return QStringLiteral("discarded");
    case PacketFate::kLost:
      return QStringLiteral("lost");
  }
  return {};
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
  caption_->setWordWrap(true);
  readout_ = new QLabel(this);
  readout_->setObjectName(QStringLiteral("plotReadout"));
  readout_->setToolTip(QStringLiteral("The packet under the pointer"));

  QChart* delay = newChart(QStringLiteral("Packet delay"));
  played_ = new QLineSeries;
  played_->setName(QStringLiteral("Played"));
  discarded_ = scatter(QStringLiteral("Discarded"));
  // Short names: a legend has no room to spare at a small size.
  lost_ = scatter(QStringLiteral("Lost"));
  QValueAxis* delayX = addAxis(*delay, QStringLiteral("Time (s)"), Qt::AlignBottom);
  delayTime_ = delayX;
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
  qualityTime_ = qualityX;
  QValueAxis* qualityY = addAxis(*quality, QStringLiteral("R"), Qt::AlignLeft);
  qualityY->setRange(kQualityRange.first, kQualityRange.second);
  attach(*quality, runningR_, qualityX, qualityY);
  colour(runningR_, QColor(0, 0, 192));

  auto* delayView = new ChartNavigationView(delay, this);
  delayView->setObjectName(QStringLiteral("delayChart"));
  auto* qualityView = new ChartNavigationView(quality, this);
  qualityView->setObjectName(QStringLiteral("qualityChart"));
  delayView_ = delayView;
  qualityView_ = qualityView;
  connect(delayView, &ChartNavigationView::pointerAt, this,
          [this](const QPointF& value) { readAt(value.x(), true); });
  connect(qualityView, &ChartNavigationView::pointerAt, this,
          [this](const QPointF& value) { readAt(value.x(), false); });
  for (ChartNavigationView* view : {delayView, qualityView}) {
    connect(view, &ChartNavigationView::pointerLeft, readout_, &QLabel::clear);
  }
  // The value axes keep the data's range whatever zooms: no packet, spike or
  // discard is ever cut off.
  connect(delayY, &QValueAxis::rangeChanged, this,
          [this, delayY] { keepRange(delayY, delayRange_); });
  connect(qualityY, &QValueAxis::rangeChanged, this,
          [this, qualityY] { keepRange(qualityY, kQualityRange); });
  connect(delayX, &QValueAxis::rangeChanged, this,
          [this](qreal low, qreal high) { timeRangeChanged(delayTime_, low, high); });
  connect(qualityX, &QValueAxis::rangeChanged, this,
          [this](qreal low, qreal high) { timeRangeChanged(qualityTime_, low, high); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption_);
  layout->addWidget(delayView_, 3);
  layout->addWidget(qualityView_, 3);
  layout->addWidget(readout_);
  // Small enough to share a column with the Study panel; the charts keep
  // room for their labels.
  delayView_->setMinimumHeight(170);
  qualityView_->setMinimumHeight(170);
  setMinimumSize(300, 0);
}

void PlotView::timeRangeChanged(QValueAxis* moved, double low, double high) {
  if (syncing_) return;
  syncing_ = true;
  // Never past the call: a pan stops at its ends, a zoom out at the whole.
  if (endSeconds_ > 0) {
    const double width = std::min(high - low, endSeconds_);
    if (low < 0) low = 0;
    if (low + width > endSeconds_) low = endSeconds_ - width;
    high = low + width;
  }
  for (QValueAxis* axis : {delayTime_, qualityTime_}) {
    if (axis != moved || axis->min() != low || axis->max() != high) axis->setRange(low, high);
  }
  syncing_ = false;
}

void PlotView::keepRange(QValueAxis* axis, const std::pair<double, double>& range) {
  if (range.first >= range.second) return;
  // Setting it again signals again, and then finds it in place.
  if (axis->min() != range.first || axis->max() != range.second)
    axis->setRange(range.first, range.second);
}

QString PlotView::readout() const {
  return readout_->text();
}

void PlotView::readAt(double seconds, bool delay) {
  if (packets_.empty()) return;
  const auto index = static_cast<std::int64_t>(std::llround(seconds / kSecondsPerPacket));
  auto at = std::lower_bound(
      packets_.begin(), packets_.end(), index,
      [](const PacketPoint& packet, std::int64_t wanted) { return packet.index < wanted; });
  if (at == packets_.end()) at = std::prev(at);
  const double time = static_cast<double>(at->index) * kSecondsPerPacket;
  QString text = QStringLiteral("%1 s: ").arg(time, 0, 'f', 2);
  if (delay) {
    text +=
        at->fate == PacketFate::kLost
            ? QStringLiteral("packet %1 lost").arg(at->index)
            : QStringLiteral("delay %1 ms, %2").arg(at->delayMs, 0, 'f', 1).arg(fateWord(at->fate));
  } else {
    text += at->runningR ? QStringLiteral("R %1").arg(*at->runningR, 0, 'f', 1)
                         : QStringLiteral("no R yet");
  }
  readout_->setText(text);
}

QChart& PlotView::delayChart() {
  return *delayView_->chart();
}

QChart& PlotView::qualityChart() {
  return *qualityView_->chart();
}

void PlotView::showRun(const RunRecord* run, bool stale) {
  if (run == nullptr) {
    showPackets({}, QStringLiteral("No run yet"));
    return;
  }
  showPackets(run->packets(),
              QStringLiteral("Run %1%2. Lost packets are marked along the foot.")
                  .arg(run->number())
                  .arg(stale ? QStringLiteral(" (a later run stopped: these are from run %1)")
                                   .arg(run->number())
                             : QString()));
}

void PlotView::showPackets(const std::vector<PacketPoint>& packets, const QString& caption) {
  QList<QPointF> played;
  QList<QPointF> discarded;
  QList<QPointF> lost;
  QList<QPointF> runningR;
  double lowest = 0;
  double highest = 0;
  double end = 0;
  std::vector<double> lostAt;
  {
    bool first = true;
    for (const PacketPoint& packet : packets) {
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

  packets_ = packets;
  endSeconds_ = 0;
  for (QChart* chart : {&delayChart(), &qualityChart()}) {
    chart->zoomReset();
    fit(qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).front()), 0, end, 0);
  }
  endSeconds_ = end;
  readout_->clear();
  auto* delayAxis = qobject_cast<QValueAxis*>(delayChart().axes(Qt::Vertical).front());
  delayRange_ = {};
  fit(delayAxis, lowest, highest, 2 * kMargin);
  delayRange_ = {delayAxis->min(), delayAxis->max()};

  caption_->setText(caption);
}

}  // namespace linkwright
