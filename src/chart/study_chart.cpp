#include "chart/study_chart.h"

#include <QBrush>
#include <QBuffer>
#include <QByteArray>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <string_view>
#include <unordered_map>

#include "run/figure_catalogue.h"
#include "scenario/file_writing.h"

namespace linkwright {

namespace {

std::optional<double> numberOf(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

QString withUnit(std::string_view name, std::string_view unit) {
  QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (!unit.empty()) {
    text += " (" + QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size())) + ")";
  }
  return text;
}

QString fromStd(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

StudyChartData studyChartData(const std::vector<StudyRow>& rows, const std::vector<StudyAxis>& axes,
                              const FigureInfo& figure, const std::string& pathDescription,
                              std::int64_t runs, const std::optional<FigureCondition>& threshold) {
  StudyChartData data;
  const std::size_t index = figureIndex(figure);
  const SettingInfo& xSetting = *axes.front().setting;
  const std::string_view shown = figure.label;
  data.title = withUnit(shown, "") + " against " + fromStd(std::string(xSetting.label)) + " — " +
               fromStd(pathDescription) + ", " + QString::number(runs) + " runs a point";
  data.xLabel = withUnit(xSetting.label, xSetting.unit);
  data.yLabel = withUnit(shown, figure.unit);
  const std::vector<std::string>& xValues = axes.front().values;
  const bool numeric = std::all_of(xValues.begin(), xValues.end(),
                                   [](const std::string& v) { return numberOf(v).has_value(); });
  if (!numeric) {
    for (const std::string& value : xValues) data.xCategories.push_back(fromStd(value));
  }
  // One series per value of the second axis, in its order.
  const StudyAxis* second = axes.size() > 1 ? &axes[1] : nullptr;
  if (second == nullptr) {
    data.series.push_back({withUnit(shown, ""), {}});
  } else {
    for (const std::string& value : second->values) {
      data.series.push_back({fromStd(std::string(second->setting->name) + "=" + value), {}});
    }
  }
  // Positions by value, looked up once a row: a search of the values for
  // every row would make a large sweep quadratic.
  const auto positions = [](const std::vector<std::string>& values) {
    std::unordered_map<std::string_view, std::size_t> position;
    for (std::size_t i = values.size(); i-- > 0;) position[values[i]] = i;  // the first wins
    return position;
  };
  const auto xPosition = positions(xValues);
  const auto seriesPosition =
      second != nullptr ? positions(second->values) : decltype(positions(xValues)){};
  for (const StudyRow& row : rows) {
    const SampleStatistics& statistics = row.statistics.at(index);
    if (row.stop || statistics.count == 0) continue;
    std::size_t series = 0;
    if (second != nullptr) {
      const auto found = seriesPosition.find(row.values[1]);
      series = found != seriesPosition.end() ? found->second : second->values.size();
    }
    const auto at = xPosition.find(row.values[0]);
    const std::size_t xIndex = at != xPosition.end() ? at->second : xValues.size();
    const double x = numeric ? *numberOf(row.values[0]) : static_cast<double>(xIndex);
    data.series[series].points.push_back(
        {x, statistics.mean, statistics.intervalLow, statistics.intervalHigh});
  }
  if (threshold) {
    data.references.push_back({threshold->threshold, fromStd(threshold->text)});
  } else if (figure.unit == "MOS") {
    data.references.push_back({4.0, "MOS 4.0"});
    data.references.push_back({3.6, "MOS 3.6"});
  }
  return data;
}

std::unique_ptr<QChart> buildStudyChart(const StudyChartData& data) {
  auto chart = std::make_unique<QChart>();
  chart->setTitle(data.title);
  QFont titleFont = chart->titleFont();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  chart->setTitleFont(titleFont);
  chart->legend()->setAlignment(Qt::AlignBottom);

  double xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
  const auto extend = [&](double x, double y) {
    xLow = std::min(xLow, x);
    xHigh = std::max(xHigh, x);
    yLow = std::min(yLow, y);
    yHigh = std::max(yHigh, y);
  };
  for (const StudyChartSeries& series : data.series) {
    for (const StudyChartPoint& point : series.points) {
      extend(point.x, point.mean);
      if (point.low) extend(point.x, *point.low);
      if (point.high) extend(point.x, *point.high);
    }
  }
  for (const StudyReferenceLine& line : data.references) {
    yLow = std::min(yLow, line.value);
    yHigh = std::max(yHigh, line.value);
  }
  if (!std::isfinite(xLow)) xLow = 0, xHigh = 1, yLow = 0, yHigh = 1;
  if (xHigh == xLow) xLow -= 0.5, xHigh += 0.5;
  const double ySpan = yHigh > yLow ? yHigh - yLow : 1;
  yLow -= ySpan * 0.05;
  yHigh += ySpan * 0.05;

  QAbstractAxis* xAxis = nullptr;
  if (data.xCategories.empty()) {
    auto* axis = new QValueAxis;
    axis->setRange(xLow, xHigh);
    axis->setLabelFormat("%g");
    axis->applyNiceNumbers();
    xAxis = axis;
  } else {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (std::size_t i = 0; i < data.xCategories.size(); ++i) {
      axis->append(data.xCategories[i], static_cast<double>(i));
    }
    axis->setRange(-0.5, static_cast<double>(data.xCategories.size()) - 0.5);
    xAxis = axis;
  }
  xAxis->setTitleText(data.xLabel);
  auto* yAxis = new QValueAxis;
  yAxis->setRange(yLow, yHigh);
  yAxis->setLabelFormat("%g");
  yAxis->applyNiceNumbers();
  yAxis->setTitleText(data.yLabel);
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);

  const auto attach = [&](QAbstractSeries* series) {
    chart->addSeries(series);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
  };
  // Fixed colours, one a series, so that the legend tells them apart (the
  // error bars, each a series of their own, would otherwise use up the
  // theme's colours).
  static const QColor kSeriesColours[] = {
      QColor(31, 119, 180),  QColor(214, 39, 40), QColor(44, 160, 44),   QColor(255, 127, 14),
      QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(23, 190, 207),
  };
  std::size_t seriesIndex = 0;
  for (const StudyChartSeries& data_series : data.series) {
    auto* line = new QLineSeries;
    line->setName(data_series.name);
    line->setPointsVisible(true);
    for (const StudyChartPoint& point : data_series.points) line->append(point.x, point.mean);
    attach(line);
    const QColor colour = kSeriesColours[seriesIndex++ % std::size(kSeriesColours)];
    line->setPen(QPen(colour, 2));
    line->setColor(colour);
    // The error bars of a series are one line that goes from each mean up to
    // the interval's top, down to its bottom and back, and on to the next
    // mean along the series' own line: one series whatever the points, where
    // a series a bar made the chart quadratic in points.
    auto* bars = new QLineSeries;
    bars->setName(data_series.name + " 95 % interval");
    QList<QPointF> path;
    path.reserve(static_cast<qsizetype>(4 * data_series.points.size()));
    for (const StudyChartPoint& point : data_series.points) {
      path.append(QPointF(point.x, point.mean));
      if (!point.low || !point.high) continue;
      path.append(QPointF(point.x, *point.high));
      path.append(QPointF(point.x, *point.low));
      path.append(QPointF(point.x, point.mean));
    }
    bars->append(path);
    bars->setPen(QPen(colour, 1.5));
    attach(bars);
    for (QLegendMarker* marker : chart->legend()->markers(bars)) marker->setVisible(false);
  }
  for (const StudyReferenceLine& reference : data.references) {
    auto* line = new QLineSeries;
    line->setName(reference.label);
    const double left = data.xCategories.empty() ? xLow : -0.5;
    const double right =
        data.xCategories.empty() ? xHigh : static_cast<double>(data.xCategories.size()) - 0.5;
    line->append(left, reference.value);
    line->append(right, reference.value);
    line->setPen(QPen(QColor(120, 120, 120), 1.5, Qt::DashLine));
    attach(line);
  }
  return chart;
}

bool saveStudyChart(QChart& chart, const QString& file, int width, int height,
                    std::string* reason) {
  QGraphicsScene scene;
  scene.addItem(&chart);
  chart.setGeometry(0, 0, width, height);
  scene.setSceneRect(0, 0, width, height);
  // Drawn in memory first, so that the file is written whole or not at all.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  bool drawn = false;
  if (file.endsWith(".svg")) {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setTitle(chart.title());
    QPainter painter;
    if (painter.begin(&generator)) {
      painter.setRenderHint(QPainter::Antialiasing);
      scene.render(&painter);
      drawn = painter.end();
    }
  } else {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter);
    painter.end();
    drawn = image.save(&buffer, "PNG");
  }
  scene.removeItem(&chart);
  if (!drawn) {
    if (reason != nullptr) *reason = "the image could not be drawn";
    return false;
  }
  const int error = replaceFileContents(
      file.toStdString(),
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (error != 0 && reason != nullptr) *reason = fileErrorReason(error);
  return error == 0;
}

}  // namespace linkwright
