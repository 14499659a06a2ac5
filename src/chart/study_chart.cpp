#include "chart/study_chart.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBrush>
#include <QBuffer>
#include <QByteArray>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsEllipseItem>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "base/file_writing.h"
#include "report/study_description.h"
#include "run/figure_catalogue.h"

namespace linkwright {

namespace {

std::optional<double> numberOf(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

QString fromStd(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A list entry that is a quantity in milliseconds ("20mS", as the classic
// lists write it): its number. "Disabled", "None", "Auto" and names are none.
std::optional<double> millisecondsOf(const std::string& entry) {
  constexpr std::string_view kUnit = "mS";
  if (entry.size() <= kUnit.size() ||
      entry.compare(entry.size() - kUnit.size(), kUnit.size(), kUnit) != 0) {
    return std::nullopt;
  }
  return numberOf(entry.substr(0, entry.size() - kUnit.size()));
}

// A list entry as a figure writes it: "20mS" as "20 ms".
QString entryText(const std::string& entry) {
  if (const auto ms = millisecondsOf(entry)) return fromStd(studyNumberText(*ms)) + " ms";
  return fromStd(entry);
}

// A list whose swept entries are all quantities: drawn at their values.
bool quantityList(const StudyAxis& axis) {
  return axis.setting->kind == SettingKind::kList && !axis.values.empty() &&
         std::all_of(axis.values.begin(), axis.values.end(),
                     [](const std::string& v) { return millisecondsOf(v).has_value(); });
}

// Where a value of a number axis lies: the number, or a list entry's quantity.
std::optional<double> axisNumberOf(const std::string& value) {
  if (const auto ms = millisecondsOf(value)) return ms;
  return numberOf(value);
}

QString settingLabelWithUnit(const SettingInfo& setting) {
  QString text = fromStd(setting.label);
  if (!setting.unit.empty()) text += " (" + fromStd(setting.unit) + ")";
  return text;
}

// "Core loss" inside a sentence is "core loss"; "LAN ..." stays as it is.
QString inSentence(std::string_view label) {
  QString text = fromStd(label);
  if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) text[0] = text[0].toLower();
  return text;
}

QString caption(const StudyChartContext& context) {
  if (context.caption) return fromStd(*context.caption);
  const QString seed =
      context.seed ? "seed " + QString::number(*context.seed) : QStringLiteral("default seed");
  // One run a point has no interval to draw.
  if (context.runs == 1) return "1 run a point, " + seed;
  return "Means of " + QString::number(context.runs) + " runs a point, " + seed +
         "; bars: 95 % confidence intervals (Student t)";
}

QString conditionLabel(const FigureCondition& condition) {
  static const char* const kOperators[] = {"<", "<=", ">", ">="};
  return fromStd(condition.figure->label) + " " +
         kOperators[static_cast<std::size_t>(condition.comparison)] + " " +
         fromStd(studyNumberText(condition.threshold));
}

// The calls the access links carry, where the calls are on x: a count of
// bandwidth, worked out and not run, against which the runs' curve is read.
void addCallLimit(StudyChartData& data, const StudyChartContext& context) {
  if (!context.callLimit) return;
  data.verticals.push_back(
      {static_cast<double>(*context.callLimit),
       "Calls within the access links' free rate: " + QString::number(*context.callLimit)});
}

// The figure's own reference lines: the MOS at which users are satisfied and
// at which some are dissatisfied; the one-way delays up to which a call is
// acceptable and beyond which it is not.
std::vector<StudyReferenceLine> referencesOf(const FigureInfo& figure,
                                             const std::optional<FigureCondition>& threshold) {
  if (threshold) return {{threshold->threshold, conditionLabel(*threshold), true}};
  if (figure.unit == "MOS") return {{4.0, "MOS 4.0"}, {3.6, "MOS 3.6"}};
  if (figure.oneWayDelay) return {{150, "150 ms"}, {400, "400 ms"}};
  return {};
}

// A check, or a list of names, has entries, not a scale: its values are
// categories. A list of quantities is drawn at their values.
// A list of quantities with words among them ("None, 20mS, 50mS"): the
// quantities on a number axis, the words beside it. Two quantities at least,
// or there is no scale to speak of.
bool mixedQuantityList(const StudyAxis& axis) {
  if (axis.setting->kind != SettingKind::kList) return false;
  const auto quantities = std::count_if(axis.values.begin(), axis.values.end(), [](const auto& v) {
    return millisecondsOf(v).has_value();
  });
  return quantities >= 2 && static_cast<std::size_t>(quantities) < axis.values.size();
}

bool categorical(const StudyAxis& axis) {
  if (quantityList(axis) || mixedQuantityList(axis)) return false;
  if (axis.setting->kind == SettingKind::kList || axis.setting->kind == SettingKind::kCheck)
    return true;
  return !std::all_of(axis.values.begin(), axis.values.end(),
                      [](const std::string& v) { return numberOf(v).has_value(); });
}

// How a value reads under its axis, which names the setting: a list's
// entry ("20 ms"), a check's "off" or "on", a number with its label and unit.
QString categoryName(const SettingInfo& setting, const std::string& value) {
  if (setting.kind == SettingKind::kList) return entryText(value);
  if (setting.kind == SettingKind::kCheck) return value == "0" ? "off" : "on";
  return fromStd(settingValueLabel(setting, value));
}

// How a value reads in a legend, which must name the setting itself:
// "Route flap: 20 ms", "Core loss 2 %".
QString legendName(const SettingInfo& setting, const std::string& value) {
  if (setting.kind == SettingKind::kList || setting.kind == SettingKind::kCheck)
    return fromStd(setting.label) + ": " + categoryName(setting, value);
  return categoryName(setting, value);
}

QString titleOf(const FigureInfo& figure, const SettingInfo& x, const SettingInfo* bySetting,
                const std::string& pathDescription) {
  QString title = fromStd(figure.label) + " against " + inSentence(x.label);
  if (bySetting != nullptr) title += " by " + inSentence(bySetting->label);
  return title + "; " + fromStd(pathDescription);
}

// Fixed colours, one a series, told apart in print and by most colour-blind
// readers (the error bars, each a series of their own, would otherwise use up
// the theme's colours).
const QColor kSeriesColours[] = {
    QColor(31, 119, 180),  QColor(214, 39, 40), QColor(44, 160, 44),   QColor(255, 127, 14),
    QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(23, 190, 207),
};

// The reference lines in black and grey, each its own dash, so none reads as
// a series or as another reference.
QPen referencePen(std::size_t index, double width) {
  static const Qt::PenStyle kStyles[] = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
  static const QColor kColours[] = {QColor(0, 0, 0), QColor(90, 90, 90), QColor(150, 150, 150)};
  QPen pen(kColours[index % std::size(kColours)], width, kStyles[index % std::size(kStyles)]);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

constexpr std::size_t kMostCappedBars = 500;  // a series
// A title or caption too wide for the chart shrinks, to no less than this.
constexpr double kSmallestTextScale = 0.6;

const QColor kMarkColour(200, 0, 0);
const QColor kBandColour(255, 193, 7, 80);
const QColor kVerticalColour(90, 90, 90);

enum class Sample { kLine, kCircle, kLineAndCircle, kDiamond, kBox };

struct LegendEntry {
  QString text;
  Sample sample = Sample::kLine;
  QPen pen;
  QColor colour;
};

// The legend and the caption below the plot, laid out again whenever the
// chart changes size: the legend wraps into as many rows as its entries
// need, so no entry is ever cut, and the plot gives up the room.
struct Decorations {
  QChart* chart = nullptr;
  QFont font;
  QString title;  // as it reads, on one line
  QFont titleFont;
  QFont captionFont;
  QGraphicsSimpleTextItem* caption = nullptr;
  struct Item {
    QGraphicsItemGroup* group = nullptr;
    double width = 0;
  };
  std::vector<Item> items;

  // The title whole: on one line where it fits, else on two, broken at
  // the "; " (or the space) nearest its middle, and smaller where even two
  // lines are too wide; on a very narrow chart, on as many lines as it
  // takes. Never cut.
  void fitTitle(double room) const {
    if (title.isEmpty() || room <= 1) return;
    QStringList lines{title};
    QFont fitted = titleFont;
    if (QFontMetricsF(fitted).horizontalAdvance(title) > room) {
      lines = inTwoLines(title);
      double widest = 0;
      for (const QString& text : lines)
        widest = std::max(widest, QFontMetricsF(fitted).horizontalAdvance(text));
      if (widest > room) scaleFont(fitted, std::max(kSmallestTextScale, room / widest));
      // Still too wide at the smallest size: as many lines as it takes.
      if (widest * std::max(kSmallestTextScale, room / widest) > room)
        lines = wrapped(title, QFontMetricsF(fitted), room);
    }
    QStringList escaped;
    for (const QString& text : lines) escaped << text.toHtmlEscaped();
    const QString html = escaped.join(QStringLiteral("<br>"));
    if (chart->title() != html) chart->setTitle(html);
    if (chart->titleFont() != fitted) chart->setTitleFont(fitted);
  }

  // The caption whole, smaller where it is wider than the chart.
  void fitCaption(double room) const {
    QFont fitted = captionFont;
    const double width = QFontMetricsF(fitted).horizontalAdvance(caption->text());
    if (room > 1 && width > room) scaleFont(fitted, std::max(kSmallestTextScale, room / width));
    if (caption->font() != fitted) caption->setFont(fitted);
  }

  static QStringList inTwoLines(const QString& text) {
    const qsizetype middle = text.size() / 2;
    qsizetype best = -1;
    for (const QString& cut : {QStringLiteral("; "), QStringLiteral(" ")}) {
      for (qsizetype at = text.indexOf(cut); at >= 0; at = text.indexOf(cut, at + 1)) {
        if (best < 0 || std::abs(at - middle) < std::abs(best - middle)) best = at;
      }
      if (best >= 0) {
        return {text.left(best + (cut.size() > 1 ? 1 : 0)), text.mid(best + cut.size())};
      }
    }
    return {text};
  }

  // Word by word into lines no wider than `room`, where the words allow.
  static QStringList wrapped(const QString& text, const QFontMetricsF& metrics, double room) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '))) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
        lines << line;
        line = word;
      } else {
        line = longer;
      }
    }
    lines << line;
    return lines;
  }

  static void scaleFont(QFont& font, double scale) {
    if (font.pixelSize() > 0) {
      font.setPixelSize(std::max(1, static_cast<int>(std::floor(font.pixelSize() * scale))));
    } else {
      font.setPointSizeF(font.pointSizeF() * scale);
    }
  }

  void layOut() const {
    const QFontMetricsF metrics(font);
    const double line = metrics.height() * 1.4;
    const double side = metrics.height();
    const double available = std::max(1.0, chart->size().width() - 2 * side);
    fitTitle(available);
    fitCaption(available);
    const double spacing = metrics.height() * 1.5;
    // Rows, greedily filled.
    std::vector<std::vector<std::size_t>> rows;
    std::vector<double> rowWidths;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const double width = items[i].width;
      if (rows.empty() || rowWidths.back() + spacing + width > available) {
        rows.push_back({i});
        rowWidths.push_back(width);
      } else {
        rows.back().push_back(i);
        rowWidths.back() += spacing + width;
      }
    }
    const double captionHeight = caption->text().isEmpty() ? 0 : line;
    const double bottom = static_cast<double>(rows.size()) * line + captionHeight + side * 0.5;
    chart->setMargins(QMargins(static_cast<int>(side), static_cast<int>(side * 0.5),
                               static_cast<int>(side), static_cast<int>(std::ceil(bottom))));
    double y = chart->size().height() - bottom;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      double x = (chart->size().width() - rowWidths[r]) / 2;
      for (const std::size_t i : rows[r]) {
        items[i].group->setPos(x, y + (line - metrics.height()) / 2);
        x += items[i].width + spacing;
      }
      y += line;
    }
    caption->setPos((chart->size().width() - caption->boundingRect().width()) / 2,
                    y + (line - metrics.height()) / 2);
  }
};

QGraphicsItemGroup* legendItem(QChart& chart, const LegendEntry& entry, const QFont& font,
                               double* width) {
  const QFontMetricsF metrics(font);
  const double height = metrics.height();
  const double sampleWidth = height * 2.4;
  const double middle = height / 2;
  auto* group = new QGraphicsItemGroup(&chart);
  group->setZValue(10);
  if (entry.sample == Sample::kLine || entry.sample == Sample::kLineAndCircle) {
    auto* line = new QGraphicsLineItem(0, middle, sampleWidth, middle);
    line->setPen(entry.pen);
    group->addToGroup(line);
  }
  const double radius = height * 0.28;
  if (entry.sample == Sample::kCircle || entry.sample == Sample::kLineAndCircle) {
    auto* circle =
        new QGraphicsEllipseItem(sampleWidth / 2 - radius, middle - radius, 2 * radius, 2 * radius);
    circle->setBrush(entry.colour);
    circle->setPen(QPen(Qt::white, 1));
    group->addToGroup(circle);
  } else if (entry.sample == Sample::kDiamond) {
    const double r = radius * 1.4;
    const double c = sampleWidth / 2;
    auto* diamond =
        new QGraphicsPolygonItem(QPolygonF({QPointF(c, middle - r), QPointF(c + r, middle),
                                            QPointF(c, middle + r), QPointF(c - r, middle)}));
    diamond->setBrush(entry.colour);
    diamond->setPen(QPen(Qt::black, 1));
    group->addToGroup(diamond);
  } else if (entry.sample == Sample::kBox) {
    auto* box = new QGraphicsRectItem(0, height * 0.1, sampleWidth, height * 0.8);
    box->setBrush(entry.colour);
    box->setPen(QPen(entry.colour.darker(160), 1));
    group->addToGroup(box);
  }
  auto* text = new QGraphicsSimpleTextItem(entry.text);
  text->setFont(font);
  text->setPos(sampleWidth + height * 0.4, 0);
  text->setData(0, QStringLiteral("legend"));
  group->addToGroup(text);
  *width = sampleWidth + height * 0.4 + metrics.horizontalAdvance(entry.text);
  return group;
}

QFont chartFont(const QFont& base, int pixels, double scale) {
  QFont font = base;
  if (pixels > 0) {
    // A family every viewer of the SVG can name; fontconfig finds it here.
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * scale))));
  } else if (scale != 1) {
    font.setPointSizeF(font.pointSizeF() * scale);
  }
  return font;
}

}  // namespace

NiceScale niceScale(double low, double high, int targetSteps) {
  if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
  if (!(high > low)) {
    const double pad = low == 0 ? 1 : std::abs(low) * 0.1;
    low -= pad;
    high += pad;
  }
  const double raw = (high - low) / std::max(1, targetSteps);
  int exponent = static_cast<int>(std::floor(std::log10(raw)));
  static const double kMultiples[] = {1, 2, 2.5, 5, 10};
  double multiple = 10;
  for (const double m : kMultiples) {
    if (m * std::pow(10.0, exponent) >= raw * (1 - 1e-9)) {
      multiple = m;
      break;
    }
  }
  if (multiple == 10) multiple = 1, ++exponent;
  NiceScale scale;
  scale.step = multiple * std::pow(10.0, exponent);
  scale.low = std::floor(low / scale.step + 1e-9) * scale.step;
  scale.high = std::ceil(high / scale.step - 1e-9) * scale.step;
  scale.decimals = std::max(0, (multiple == 2.5 ? 1 : 0) - exponent);
  return scale;
}

StudyChartData studyChartData(const std::vector<StudyRow>& rows, const std::vector<StudyAxis>& axes,
                              const FigureInfo& figure, const StudyChartContext& context) {
  StudyChartData data;
  const std::size_t index = figureIndex(figure);
  const SettingInfo& xSetting = *axes.front().setting;
  const StudyAxis* second = axes.size() > 1 ? &axes[1] : nullptr;
  data.title = titleOf(figure, xSetting, second != nullptr ? second->setting : nullptr,
                       context.pathDescription);
  data.caption = caption(context);
  const bool mixed = mixedQuantityList(axes.front());
  data.xLabel = quantityList(axes.front()) || mixed ? fromStd(xSetting.label) + " (ms)"
                : categorical(axes.front())         ? fromStd(xSetting.label)
                                                    : settingLabelWithUnit(xSetting);
  data.yLabel = fromStd(figureLabelWithUnit(figure));
  const std::vector<std::string>& xValues = axes.front().values;
  const bool numeric = !categorical(axes.front());
  if (!numeric) {
    for (const std::string& value : xValues)
      data.xCategories.push_back(categoryName(xSetting, value));
  }
  // The words of a mixed list, in their order, left of the scale the
  // quantities make.
  std::unordered_map<std::string_view, double> sideX;
  if (mixed) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    std::vector<const std::string*> words;
    for (const std::string& value : xValues) {
      if (const auto ms = millisecondsOf(value)) {
        low = std::min(low, *ms);
        high = std::max(high, *ms);
      } else if (!sideX.contains(value)) {
        sideX.emplace(value, 0);
        words.push_back(&value);
      }
    }
    const NiceScale scale = niceScale(low, high);
    for (std::size_t i = 0; i < words.size(); ++i) {
      const double x = scale.low - static_cast<double>(words.size() - i) * scale.step;
      sideX[*words[i]] = x;
      data.xSideCategories.push_back({x, entryText(*words[i])});
    }
  }
  // One series per value of the second axis, in its order.
  if (second == nullptr) {
    data.series.push_back({fromStd(figure.label), {}});
  } else {
    for (const std::string& value : second->values) {
      data.series.push_back({legendName(*second->setting, value), {}});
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
      if (found == seriesPosition.end()) continue;
      series = found->second;
    }
    const auto at = xPosition.find(row.values[0]);
    if (at == xPosition.end()) continue;
    const auto side = sideX.find(row.values[0]);
    const double x = side != sideX.end() ? side->second
                     : numeric           ? *axisNumberOf(row.values[0])
                                         : static_cast<double>(at->second);
    data.series[series].points.push_back(
        {x, statistics.mean, statistics.intervalLow, statistics.intervalHigh});
  }
  data.references = referencesOf(figure, context.threshold);
  if (numeric) addCallLimit(data, context);
  return data;
}

StudyChartData searchChartData(const SearchResult& result, const SearchRange& range,
                               const FigureCondition& condition, const StudyChartContext& context) {
  const FigureInfo& figure = *condition.figure;
  const SettingInfo& setting = *range.setting;
  StudyChartData data;
  data.title = fromStd(figure.label) + " against " + inSentence(setting.label) +
               ": where it first meets " + conditionLabel(condition) + "; " +
               fromStd(context.pathDescription);
  data.caption = caption(context) + "; points tested by bisection";
  data.xLabel = settingLabelWithUnit(setting);
  data.yLabel = fromStd(figureLabelWithUnit(figure));
  data.series.push_back({fromStd(figure.label), {}});
  const std::size_t index = figureIndex(figure);
  std::optional<double> meanAtCrossing;
  for (std::size_t i = 0; i < result.values.size() && i < result.rows.size(); ++i) {
    const StudyRow& row = result.rows[i];
    const SampleStatistics& statistics = row.statistics.at(index);
    if (row.stop || statistics.count == 0) continue;
    data.series.front().points.push_back(
        {result.values[i], statistics.mean, statistics.intervalLow, statistics.intervalHigh});
    if (result.values[i] == result.crossing) meanAtCrossing = statistics.mean;
  }
  data.references = referencesOf(figure, condition);
  addCallLimit(data, context);
  if (result.outcome == SearchOutcome::kCrossing && meanAtCrossing) {
    data.mark = StudyChartMark{
        result.crossing, *meanAtCrossing,
        "Crossing: " + fromStd(settingValueLabel(setting, studyNumberText(result.crossing)))};
  }
  if (result.outcome == SearchOutcome::kCrossing && result.bracketLow && result.bracketHigh) {
    QString unit = setting.unit.empty() ? QString() : " " + fromStd(setting.unit);
    data.band = StudyChartBand{*result.bracketLow, *result.bracketHigh,
                               "Sure to lie in " + fromStd(studyNumberText(*result.bracketLow)) +
                                   " to " + fromStd(studyNumberText(*result.bracketHigh)) + unit};
  }
  return data;
}

int studyChartTextPixels(int heightPixels) {
  return std::max(11, heightPixels / 45);
}

namespace {

// What the chart shows of the data: its points and intervals, the mark, and
// the reference lines near them.
struct DataExtent {
  double xLow = INFINITY;
  double xHigh = -INFINITY;
  double yLow = INFINITY;
  double yHigh = -INFINITY;
};

DataExtent dataExtent(const StudyChartData& data) {
  DataExtent extent;
  double& xLow = extent.xLow;
  double& xHigh = extent.xHigh;
  double& yLow = extent.yLow;
  double& yHigh = extent.yHigh;
  for (const StudyChartSeries& series : data.series) {
    for (const StudyChartPoint& point : series.points) {
      xLow = std::min(xLow, point.x);
      xHigh = std::max(xHigh, point.x);
      for (const double y :
           {point.mean, point.low.value_or(point.mean), point.high.value_or(point.mean)}) {
        yLow = std::min(yLow, y);
        yHigh = std::max(yHigh, y);
      }
    }
  }
  if (data.mark) {
    xLow = std::min(xLow, data.mark->x);
    xHigh = std::max(xHigh, data.mark->x);
  }
  for (const StudyVerticalLine& line : data.verticals) {
    xLow = std::min(xLow, line.x);
    xHigh = std::max(xHigh, line.x);
  }
  // A reference far from the data would squeeze the data into a strip: it is
  // in view only when near, or when the figure is about it.
  const double dataSpan = std::isfinite(yLow) ? yHigh - yLow : 0;
  const double near = dataSpan > 0 ? dataSpan / 2 : std::max(std::abs(yHigh) * 0.1, 1e-9);
  for (const StudyReferenceLine& line : data.references) {
    if (line.alwaysInView || !std::isfinite(yLow) ||
        (line.value >= yLow - near && line.value <= yHigh + near)) {
      yLow = std::min(yLow, line.value);
      yHigh = std::max(yHigh, line.value);
    }
  }
  if (!std::isfinite(xLow)) xLow = 0, xHigh = 1;
  if (!std::isfinite(yLow)) yLow = 0, yHigh = 1;
  return extent;
}

// Ticks at whole steps from the scale's low end, whatever the range shown.
QValueAxis* tickAxis(const NiceScale& scale, double pad) {
  auto* axis = new QValueAxis;
  axis->setRange(scale.low - pad, scale.high + pad);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(scale.low);
  axis->setTickInterval(scale.step);
  axis->setLabelFormat("%." + QString::number(scale.decimals) + "f");
  return axis;
}

// The chart as it is built: its axes, the x axis's ends, the sizes its
// lines and markers take from the text, and the legend's entries so far.
struct ChartParts {
  explicit ChartParts(QChart& owner) : chart(owner) {}

  QChart& chart;
  bool categories = false;
  QAbstractAxis* xAxis = nullptr;
  QValueAxis* yAxis = nullptr;
  NiceScale yScale;
  double left = -0.5;
  double right = 0;
  double lineWidth = 0;
  double barWidth = 0;
  double markerSize = 0;
  std::vector<LegendEntry> legend;
  std::vector<double> asideXs;  // the x of each word beside a number axis

  bool isAside(double x) const {
    return std::find(asideXs.begin(), asideXs.end(), x) != asideXs.end();
  }
  void attach(QAbstractSeries* series) const {
    chart.addSeries(series);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
  }
};

// A number axis with the words of a mixed list at its left: each word and
// each tick a label at its value. The scale is the quantities' own, as
// studyChartData placed the words by it.
QAbstractAxis* sideCategoryAxis(ChartParts& parts, const StudyChartData& data,
                                const DataExtent& extent) {
  double quantityLow = std::numeric_limits<double>::infinity();
  double quantityHigh = -quantityLow;
  for (const StudyChartSeries& series : data.series) {
    for (const StudyChartPoint& point : series.points) {
      if (parts.isAside(point.x)) continue;
      quantityLow = std::min(quantityLow, point.x);
      quantityHigh = std::max(quantityHigh, point.x);
    }
  }
  const NiceScale scale = std::isfinite(quantityLow) ? niceScale(quantityLow, quantityHigh)
                                                     : niceScale(extent.xLow, extent.xHigh);
  const double first = std::min(data.xSideCategories.front().x, scale.low);
  const double pad = (scale.high - first) * 0.03;
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setRange(first - pad, scale.high + pad);
  axis->setStartValue(first - pad);
  for (const StudyChartData::SideCategory& side : data.xSideCategories)
    axis->append(side.name, side.x);
  const auto ticks = static_cast<int>(std::lround((scale.high - scale.low) / scale.step));
  for (int i = 0; i <= ticks; ++i) {
    const double value = scale.low + i * scale.step;
    axis->append(QString::number(value, 'f', scale.decimals), value);
  }
  parts.left = first - pad;
  parts.right = scale.high + pad;
  return axis;
}

void addAxes(ChartParts& parts, const StudyChartData& data, const QFont& textFont) {
  const DataExtent extent = dataExtent(data);
  const double ySpan = extent.yHigh > extent.yLow ? extent.yHigh - extent.yLow
                                                  : std::max(std::abs(extent.yHigh) * 0.1, 1.0);
  parts.yScale = niceScale(extent.yLow - ySpan * 0.05, extent.yHigh + ySpan * 0.05);
  parts.right = static_cast<double>(data.xCategories.size()) - 0.5;
  if (!data.xSideCategories.empty()) {
    parts.xAxis = sideCategoryAxis(parts, data, extent);
  } else if (!parts.categories) {
    // Room beyond the ends, so that no point or bar is cut in half.
    const NiceScale xScale = niceScale(extent.xLow, extent.xHigh);
    const double pad = (xScale.high - xScale.low) * 0.03;
    parts.xAxis = tickAxis(xScale, pad);
    parts.left = xScale.low - pad;
    parts.right = xScale.high + pad;
  } else {
    auto* axis = new QBarCategoryAxis;
    QStringList names;
    for (const QString& name : data.xCategories) names << name;
    axis->append(names);
    parts.xAxis = axis;
  }
  parts.yAxis = tickAxis(parts.yScale, 0);
  for (QAbstractAxis* axis : {parts.xAxis, static_cast<QAbstractAxis*>(parts.yAxis)}) {
    axis->setLabelsFont(textFont);
    axis->setTitleFont(textFont);
  }
  parts.xAxis->setTitleText(data.xLabel.toHtmlEscaped());
  parts.yAxis->setTitleText(data.yLabel.toHtmlEscaped());
  parts.chart.addAxis(parts.xAxis, Qt::AlignBottom);
  parts.chart.addAxis(parts.yAxis, Qt::AlignLeft);
}

void addBand(ChartParts& parts, const StudyChartBand& data) {
  // An area series does not own its edges: they are its children here.
  auto* band = new QAreaSeries;
  auto* upper = new QLineSeries(band);
  auto* lower = new QLineSeries(band);
  upper->append(data.low, parts.yScale.high);
  upper->append(data.high, parts.yScale.high);
  lower->append(data.low, parts.yScale.low);
  lower->append(data.high, parts.yScale.low);
  band->setUpperSeries(upper);
  band->setLowerSeries(lower);
  band->setName(data.label);
  band->setBrush(kBandColour);
  band->setPen(QPen(kBandColour.darker(160), 1));
  parts.attach(band);
  parts.legend.push_back({data.label, Sample::kBox, QPen(), kBandColour});
}

// One series of means with their intervals: markers among categories, a
// line along a number axis.
void addMeans(ChartParts& parts, const StudyChartSeries& dataSeries, std::size_t seriesIndex,
              std::size_t seriesCount) {
  // Side by side within a category, so that no interval hides another.
  const double slot =
      std::min(0.7 / static_cast<double>(std::max<std::size_t>(1, seriesCount)), 0.2);
  const double cap = parts.categories ? slot * 0.25 : (parts.right - parts.left) * 0.006;
  const QColor colour = kSeriesColours[seriesIndex % std::size(kSeriesColours)];
  const double offset =
      parts.categories
          ? (static_cast<double>(seriesIndex) - static_cast<double>(seriesCount - 1) / 2) * slot
          : 0;
  const QPen barPen(colour, parts.barWidth);
  // Caps where a bar has room for them; among thousands of points they
  // would be narrower than a pixel and only lengthen the path.
  const bool capped = dataSeries.points.size() <= kMostCappedBars;
  const auto barPath = [&](const StudyChartPoint& point, QList<QPointF>& path) {
    const double x = point.x + offset;
    if (!capped) {
      path.append({QPointF(x, *point.high), QPointF(x, *point.low)});
      return;
    }
    path.append({QPointF(x, *point.high), QPointF(x - cap, *point.high),
                 QPointF(x + cap, *point.high), QPointF(x, *point.high), QPointF(x, *point.low),
                 QPointF(x - cap, *point.low), QPointF(x + cap, *point.low),
                 QPointF(x, *point.low)});
  };
  // Points not joined by a line: markers alone, each bar a series of its
  // own, since one path through them all would draw lines between them.
  const auto markers = [&] {
    auto* series = new QScatterSeries;
    series->setName(dataSeries.name);
    series->setMarkerSize(parts.markerSize);
    series->setColor(colour);
    series->setBorderColor(Qt::white);
    return series;
  };
  const auto attachLoneBar = [&](const StudyChartPoint& point) {
    if (!point.low || !point.high) return;
    auto* bar = new QLineSeries;
    bar->setName(dataSeries.name + " 95 % interval");
    QList<QPointF> path;
    barPath(point, path);
    bar->append(path);
    bar->setPen(barPen);
    parts.attach(bar);
  };
  if (parts.categories) {
    QScatterSeries* means = markers();
    for (const StudyChartPoint& point : dataSeries.points)
      means->append(point.x + offset, point.mean);
    for (const StudyChartPoint& point : dataSeries.points) attachLoneBar(point);
    parts.attach(means);
    parts.legend.push_back({dataSeries.name, Sample::kCircle, QPen(), colour});
    return;
  }
  auto* line = new QLineSeries;
  line->setName(dataSeries.name);
  line->setPointsVisible(true);
  line->setMarkerSize(parts.markerSize * 0.5);  // a line's points are drawn twice as large
  std::vector<StudyChartPoint> aside;
  for (const StudyChartPoint& point : dataSeries.points) {
    if (parts.isAside(point.x)) {
      aside.push_back(point);
    } else {
      line->append(point.x, point.mean);
    }
  }
  line->setPen(QPen(colour, parts.lineWidth));
  line->setColor(colour);
  // The error bars of a series are one line that goes from each mean up to
  // the interval's top, down to its bottom and back, and on to the next
  // mean along the series' own line: one series whatever the points, where
  // a series a bar made the chart quadratic in points.
  auto* bars = new QLineSeries;
  bars->setName(dataSeries.name + " 95 % interval");
  QList<QPointF> path;
  path.reserve(static_cast<qsizetype>((capped ? 10 : 4) * dataSeries.points.size()));
  for (const StudyChartPoint& point : dataSeries.points) {
    if (parts.isAside(point.x)) continue;
    path.append(QPointF(point.x, point.mean));
    if (!point.low || !point.high) continue;
    barPath(point, path);
    path.append(QPointF(point.x, point.mean));
  }
  bars->append(path);
  bars->setPen(barPen);
  parts.attach(bars);
  parts.attach(line);
  // A word beside the axis: its point and bar alone, as among categories.
  if (!aside.empty()) {
    QScatterSeries* words = markers();
    for (const StudyChartPoint& point : aside) {
      words->append(point.x, point.mean);
      attachLoneBar(point);
    }
    parts.attach(words);
  }
  parts.legend.push_back(
      {dataSeries.name, Sample::kLineAndCircle, QPen(colour, parts.lineWidth), colour});
}

void addReferences(ChartParts& parts, const std::vector<StudyReferenceLine>& references) {
  std::size_t referenceIndex = 0;
  for (const StudyReferenceLine& reference : references) {
    auto* line = new QLineSeries;
    line->setName(reference.label);
    line->append(parts.left, reference.value);
    line->append(parts.right, reference.value);
    const QPen pen = referencePen(referenceIndex++, parts.lineWidth);
    line->setPen(pen);
    parts.attach(line);
    // A line left out of view is still named, with where it went.
    QString text = reference.label;
    if (reference.value > parts.yScale.high) text += " (above the range shown)";
    if (reference.value < parts.yScale.low) text += " (below the range shown)";
    parts.legend.push_back({text, Sample::kLine, pen, QColor()});
  }
}

void addVerticals(ChartParts& parts, const std::vector<StudyVerticalLine>& verticals) {
  for (const StudyVerticalLine& vertical : verticals) {
    auto* line = new QLineSeries;
    line->setName(vertical.label);
    line->append(vertical.x, parts.yScale.low);
    line->append(vertical.x, parts.yScale.high);
    const QPen pen(kVerticalColour, parts.lineWidth, Qt::DashDotLine);
    line->setPen(pen);
    parts.attach(line);
    parts.legend.push_back({vertical.label, Sample::kLine, pen, QColor()});
  }
}

void addMark(ChartParts& parts, const StudyChartMark& data) {
  auto* mark = new QScatterSeries;
  mark->setName(data.label);
  mark->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
  mark->setMarkerSize(parts.markerSize * 1.8);
  mark->setColor(kMarkColour);
  mark->setBorderColor(Qt::black);
  mark->append(data.x, data.y);
  parts.attach(mark);
  parts.legend.push_back({data.label, Sample::kDiamond, QPen(), kMarkColour});
}

// The legend and the caption below the plot, laid out again at each resize.
void addDecorations(QChart& chart, const std::vector<LegendEntry>& legend, const QString& caption,
                    const QFont& textFont, const QFont& smallFont, const QString& title) {
  auto decorations = std::make_shared<Decorations>();
  decorations->chart = &chart;
  decorations->font = textFont;
  decorations->title = title;
  decorations->titleFont = chart.titleFont();
  decorations->captionFont = smallFont;
  for (const LegendEntry& entry : legend) {
    double width = 0;
    QGraphicsItemGroup* group = legendItem(chart, entry, textFont, &width);
    decorations->items.push_back({group, width});
  }
  decorations->caption = new QGraphicsSimpleTextItem(caption, &chart);
  decorations->caption->setFont(smallFont);
  decorations->caption->setBrush(QColor(60, 60, 60));
  decorations->caption->setData(0, QStringLiteral("caption"));
  QObject::connect(&chart, &QGraphicsWidget::geometryChanged, &chart,
                   [decorations] { decorations->layOut(); });
  decorations->layOut();
}

}  // namespace

std::unique_ptr<QChart> buildStudyChart(const StudyChartData& data, const StudyChartLook& look) {
  auto chart = std::make_unique<QChart>();
  const QFont base = chart->titleFont();
  const QFont textFont = chartFont(base, look.textPixels, 1.0);
  const QFont smallFont = chartFont(base, look.textPixels, 0.85);
  // Qt draws titles as rich text: "MOS-CQ < 3.6" would open a tag.
  chart->setTitle(data.title.toHtmlEscaped());
  chart->setTitleFont(chartFont(base, look.textPixels, 1.25));
  chart->legend()->hide();  // our own, which wraps, takes its place
  const double unit = QFontMetricsF(textFont).height();

  ChartParts parts(*chart);
  parts.categories = !data.xCategories.empty();
  for (const StudyChartData::SideCategory& side : data.xSideCategories)
    parts.asideXs.push_back(side.x);
  parts.lineWidth = std::max(2.0, unit / 8);
  parts.barWidth = std::max(1.5, unit / 12);
  parts.markerSize = std::max(7.0, unit * 0.55);
  addAxes(parts, data, textFont);
  if (data.band) addBand(parts, *data.band);
  for (std::size_t index = 0; index < data.series.size(); ++index)
    addMeans(parts, data.series[index], index, data.series.size());
  addReferences(parts, data.references);
  addVerticals(parts, data.verticals);
  if (data.mark) addMark(parts, *data.mark);
  addDecorations(*chart, parts.legend, data.caption, textFont, smallFont, data.title);
  return chart;
}

namespace {

std::vector<const QGraphicsSimpleTextItem*> textsMarked(const QChart& chart, const QString& mark) {
  std::vector<const QGraphicsSimpleTextItem*> texts;
  std::vector<const QGraphicsItem*> pending{&chart};
  while (!pending.empty()) {
    const QGraphicsItem* item = pending.back();
    pending.pop_back();
    const auto children = item->childItems();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    const auto* text = dynamic_cast<const QGraphicsSimpleTextItem*>(item);
    if (text != nullptr && text->data(0).toString() == mark) texts.push_back(text);
  }
  return texts;
}

}  // namespace

QStringList studyChartLegendTexts(const QChart& chart) {
  QStringList texts;
  for (const QGraphicsSimpleTextItem* text : textsMarked(chart, QStringLiteral("legend"))) {
    texts << text->text();
  }
  return texts;
}

QString studyChartTitle(const QChart& chart) {
  QString title = chart.title();
  title.replace(QStringLiteral("<br>"), QStringLiteral(" "));
  // As toHtmlEscaped wrote them, the ampersand last.
  for (const auto& [escaped, plain] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"},
                                       std::pair{"&quot;", "\""}, std::pair{"&amp;", "&"}}) {
    title.replace(QLatin1String(escaped), QLatin1String(plain));
  }
  return title;
}

QString studyChartCaption(const QChart& chart) {
  const auto texts = textsMarked(chart, QStringLiteral("caption"));
  return texts.empty() ? QString() : texts.front()->text();
}

QByteArray withGenericFontFamilies(const QByteArray& svg) {
  static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
  static const QRegularExpression generic(
      QStringLiteral(",\\s*(serif|sans-serif|monospace|cursive|fantasy|system-ui)\\s*$"));
  QString text = QString::fromUtf8(svg);
  QString out;
  qsizetype from = 0;
  for (auto matches = family.globalMatch(text); matches.hasNext();) {
    const auto match = matches.next();
    out += QStringView(text).mid(from, match.capturedStart() - from);
    QString value = match.captured(1).trimmed();
    if (!generic.match(value).hasMatch()) {
      if (!value.startsWith('\'') && !value.startsWith("&apos;") && !value.isEmpty()) {
        value = '\'' + value + '\'';
      }
      value = value.isEmpty() ? QStringLiteral("sans-serif") : value + ", sans-serif";
    }
    out += "font-family=\"" + value + "\"";
    from = match.capturedEnd();
  }
  out += QStringView(text).mid(from);
  return out.toUtf8();
}

bool saveStudyChart(QChart& chart, const QString& file, int width, int height,
                    std::string* reason) {
  QGraphicsScene scene;
  scene.addItem(&chart);
  chart.setGeometry(0, 0, width, height);
  scene.setSceneRect(0, 0, width, height);
  // The legend's room below the plot takes effect now, not on the next event.
  if (chart.layout() != nullptr) chart.layout()->activate();
  // Drawn in memory first, so that the file is written whole or not at all.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  bool drawn = false;
  const bool svg = file.endsWith(".svg");
  if (svg) {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    // Written into the SVG as it is given: the escaped title keeps it XML.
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
  buffer.close();
  if (svg) bytes = withGenericFontFamilies(bytes);
  const int error = replaceFileContents(
      file.toStdString(),
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (error != 0 && reason != nullptr) *reason = fileErrorReason(error);
  return error == 0;
}

}  // namespace linkwright
