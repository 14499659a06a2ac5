#include "chart/study_chart.h"

#include <QBrush>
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

#include "run/figure_catalogue.h"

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
  for (const StudyRow& row : rows) {
    const SampleStatistics& statistics = row.statistics.at(index);
    if (row.stop || statistics.count == 0) continue;
    std::size_t series = 0;
    if (second != nullptr) {
      const auto found = std::find(second->values.begin(), second->values.end(), row.values[1]);
      series = static_cast<std::size_t>(found - second->values.begin());
    }
    const auto at = std::find(xValues.begin(), xValues.end(), row.values[0]);
    const double x = numeric ? *numberOf(row.values[0]) : static_cast<double>(at - xValues.begin());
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
    // An error bar is a series of its own, so each shows as one line.
    for (const StudyChartPoint& point : data_series.points) {
      if (!point.low || !point.high) continue;
      auto* bar = new QLineSeries;
      bar->setName(data_series.name + " 95 % interval");
      bar->append(point.x, *point.low);
      bar->append(point.x, *point.high);
      bar->setPen(QPen(colour, 1.5));
      attach(bar);
      for (QLegendMarker* marker : chart->legend()->markers(bar)) marker->setVisible(false);
    }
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

bool saveStudyChart(QChart& chart, const QString& file, int width, int height) {
  QGraphicsScene scene;
  scene.addItem(&chart);
  chart.setGeometry(0, 0, width, height);
  scene.setSceneRect(0, 0, width, height);
  bool written = false;
  if (file.endsWith(".svg")) {
    QSvgGenerator generator;
    generator.setFileName(file);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setTitle(chart.title());
    QPainter painter;
    if (painter.begin(&generator)) {
      painter.setRenderHint(QPainter::Antialiasing);
      scene.render(&painter);
      written = painter.end();
    }
  } else {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter);
    painter.end();
    written = image.save(file, "PNG");
  }
  scene.removeItem(&chart);
  return written;
}

}  // namespace linkwright
