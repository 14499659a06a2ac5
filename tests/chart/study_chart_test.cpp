/*
 * Tests the study chart built from sweep and search results. gridRows makes a StudyRow for each
 * point of a sweep grid from a formula. studyChartData or searchChartData turns rows, axes, a
 * catalogue figure and a context into StudyChartData, and buildStudyChart draws that as a Qt
 * chart. Most tests check the data first and then the chart's series, axes and legend; some resize
 * or save the chart to check layout, SVG text and fonts, or PNG output. niceScale and
 * withGenericFontFamilies are also checked on their own.
 */
#include "chart/study_chart.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLineSeries>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QValueAxis>
#include <QXmlStreamReader>
#include <QtTest>
#include <functional>

#include "run/figure_catalogue.h"

namespace linkwright {

namespace {

// A row for every point of the grid, the figure's mean given by `mean` of the
// point's values with an interval of +-0.05; the points `stopped` names
// stopped and give nothing to draw.
std::vector<StudyRow> gridRows(const std::vector<StudyAxis>& axes,
                               const std::function<double(const std::vector<std::string>&)>& mean,
                               const std::vector<std::string>& stopped = {}) {
  std::vector<StudyRow> rows;
  // gridPointCount and gridPointValues together list the grid: each point is numbered from 0 and
  // has one value string per axis, in axis order.
  const std::size_t count = gridPointCount(axes, "test");
  for (std::size_t point = 0; point < count; ++point) {
    StudyRow row;
    row.point = point;
    row.values = gridPointValues(axes, point);
    row.runs = 3;
    SampleStatistics statistics;
    statistics.count = 3;
    statistics.mean = mean(row.values);
    statistics.intervalLow = statistics.mean - 0.05;
    statistics.intervalHigh = statistics.mean + 0.05;
    // The same statistics go to every figure in the catalogue, so whichever figure a test picks
    // reads the same means.
    row.statistics.assign(figureCatalogue().size(), statistics);
    // A point is keyed by its last axis value, "@", and its first; with CoreLossRate then
    // codectype, "G.729A@2" is loss 2 with G.729A.
    if (std::find(stopped.begin(), stopped.end(), row.values.back() + "@" + row.values.front()) !=
        stopped.end()) {
      // A stopped point keeps its row but has no runs and empty statistics, which the charts are
      // expected to leave out.
      row.stop = BatchStop{1, std::nullopt, "stopped"};
      row.runs = 0;
      row.statistics.assign(figureCatalogue().size(), SampleStatistics{});
    }
    rows.push_back(row);
  }
  return rows;
}

// MOS-CQ falls by 0.1 a percent of loss, and G.729A costs 0.5.
double mosOf(const std::string& loss, const std::string& codec) {
  // For example, loss 2 with G.711PLC gives 4.0, and loss 1 with G.729A gives 3.6.
  return 4.2 - std::stod(loss) * 0.1 - (codec == "G.729A" ? 0.5 : 0);
}

QStringList seriesNames(const QChart& chart, QAbstractSeries::SeriesType type) {
  QStringList names;
  for (const QAbstractSeries* series : chart.series()) {
    if (series->type() == type) names << series->name();
  }
  return names;
}

// Returns the first series with that name, or null when none has it or it is of another type,
// since qobject_cast yields null on a type mismatch.
template <typename Series>
const Series* seriesNamed(const QChart& chart, const QString& name) {
  for (QAbstractSeries* series : chart.series()) {
    if (series->name() == name) return qobject_cast<const Series*>(series);
  }
  return nullptr;
}

// Returns the chart's first axis of that orientation if it is a value axis, and null otherwise.
QValueAxis* valueAxis(const QChart& chart, Qt::Orientation orientation) {
  const auto axes = chart.axes(orientation);
  return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

// Returns an empty string when the file cannot be opened.
QString readAll(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(in.readAll());
}

// This is the caption a context of 3 runs and seed 7 is expected to produce.
const QString kCaption =
    QStringLiteral("Means of 3 runs a point, seed 7; bars: 95 % confidence intervals (Student t)");

}  // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name without that suffix.
class StudyChartTest : public QObject {
  Q_OBJECT

 private slots:
  void numberSweepHasLinesReadersLabelsAndAFittedRange() {
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "CoreLossRate=0:2:1"),
                                      parseStudyAxis("--sweep", "codectype=G.711PLC,G.729A")};
    // G.729A at loss 2 is stopped, so the G.729A series keeps 2 of its 3 points.
    const auto rows = gridRows(axes, [](const auto& v) { return mosOf(v[0], v[1]); }, {"G.729A@2"});
    const StudyChartData data = studyChartData(rows, axes, *findFigure("MOSCQvalue"),
                                               {"Local access occupancy 40 %", 3, 7, {}});
    QCOMPARE(data.title, QString("MOS-CQ against core loss by codec; Local access occupancy 40 %"));
    QCOMPARE(data.caption, kCaption);
    QCOMPARE(data.series[1].points.size(), std::size_t{2});  // the stopped point left out

    const std::unique_ptr<QChart> chart = buildStudyChart(data);
    QCOMPARE(chart->title(), data.title);
    // A list's entries in the legend name their setting.
    QCOMPARE(studyChartLegendTexts(*chart),
             QStringList({"Codec: G.711PLC", "Codec: G.729A", "MOS 4.0", "MOS 3.6"}));
    QCOMPARE(studyChartCaption(*chart), kCaption);
    // A number on x: each series a line through its means.
    const auto* line = seriesNamed<QLineSeries>(*chart, "Codec: G.711PLC");
    QVERIFY(line != nullptr);
    QCOMPARE(line->count(), 3);
    // Loss 2 with G.711PLC: 4.2 - 0.2 = 4.0.
    QCOMPARE(line->at(2), QPointF(2, 4.0));

    QValueAxis* x = valueAxis(*chart, Qt::Horizontal);
    QValueAxis* y = valueAxis(*chart, Qt::Vertical);
    QVERIFY(x != nullptr && y != nullptr);
    QCOMPARE(x->titleText(), QString("Core loss (%)"));
    QCOMPARE(y->titleText(), QString("MOS-CQ"));
    // The data and intervals span 3.55 to 4.25: 3.4 to 4.4 in steps of 0.2,
    // not the whole MOS scale.
    QCOMPARE(y->min(), 3.4);
    // The stopped point's mean of 3.5 is left out of the fit; only the drawn means and their
    // intervals set the range.
    QCOMPARE(y->max(), 4.4);
    QCOMPARE(y->tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(y->tickAnchor(), 3.4);
    QCOMPARE(y->tickInterval(), 0.2);
    QCOMPARE(y->labelFormat(), QString("%.1f"));
    // Ticks at 0, 0.5, ... 2; the range a little wider so no point is cut.
    QCOMPARE(x->tickAnchor(), 0.0);
    QCOMPARE(x->tickInterval(), 0.5);
    // The value axis is widened by less than 0.1 beyond each end of the data, 0 and 2.
    QVERIFY(x->min() < 0 && x->min() > -0.1 && x->max() > 2 && x->max() < 2.1);
  }

  // The calls the links carry stand as a vertical line across the y range,
  // in view however far beyond the swept calls, and named in the legend.
  void callLimitIsAVerticalLineInViewAndNamed() {
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "calls=1:4")};
    const auto rows = gridRows(axes, [](const auto& v) { return 4.2 - 0.2 * std::stod(v[0]); });
    StudyChartContext context{"", 3, 7, {}};
    // The call limit becomes a single vertical at x = 19 in the data, far beyond the swept calls.
    context.callLimit = 19;
    const StudyChartData data = studyChartData(rows, axes, *findFigure("MOSCQvalue"), context);
    QCOMPARE(data.verticals.size(), std::size_t{1});
    QCOMPARE(data.verticals[0].x, 19.0);
    const std::unique_ptr<QChart> chart = buildStudyChart(data);
    const QString label = QStringLiteral("Calls within the access links' free rate: 19");
    // With one axis there is one series, named after the figure; the limit line comes last in the
    // legend.
    QCOMPARE(studyChartLegendTexts(*chart), QStringList({"MOS-CQ", "MOS 4.0", "MOS 3.6", label}));
    const auto* line = seriesNamed<QLineSeries>(*chart, label);
    QVERIFY(line != nullptr);
    QCOMPARE(line->count(), 2);
    QCOMPARE(line->at(0).x(), 19.0);
    QCOMPARE(line->at(1).x(), 19.0);
    QValueAxis* x = valueAxis(*chart, Qt::Horizontal);
    QValueAxis* y = valueAxis(*chart, Qt::Vertical);
    // The x axis is stretched past 19 even though no point lies beyond 4.
    QVERIFY(x->max() > 19);
    // The line runs from the y axis's minimum to its maximum, so it crosses the whole plot.
    QCOMPARE(line->at(0).y(), y->min());
    QCOMPARE(line->at(1).y(), y->max());
    // Without a limit there is no line.
    QVERIFY(
        studyChartData(rows, axes, *findFigure("MOSCQvalue"), {"", 3, 7, {}}).verticals.empty());
  }

  void listSweepIsCategoricalWithPointsSideBySide() {
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "codectype=G.711PLC,G.729A"),
                                      parseStudyAxis("--sweep", "CoreLossRate=0:2:2")};
    // Here v[0] is the codec and v[1] the loss, the reverse of the first test.
    const auto rows = gridRows(axes, [](const auto& v) { return mosOf(v[1], v[0]); });
    const StudyChartData data =
        studyChartData(rows, axes, *findFigure("MOSCQvalue"), {"opening settings", 3, {}, {}});
    QCOMPARE(data.title, QString("MOS-CQ against codec by core loss; opening settings"));
    QCOMPARE(data.caption, QString("Means of 3 runs a point, default seed; bars: 95 % confidence "
                                   "intervals (Student t)"));
    QCOMPARE(data.xLabel, QString("Codec"));

    const std::unique_ptr<QChart> chart = buildStudyChart(data);
    auto* x = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).front());
    QVERIFY(x != nullptr);
    QCOMPARE(x->categories(), QStringList({"G.711PLC", "G.729A"}));
    QCOMPARE(x->titleText(), QString("Codec"));
    // The second axis's values name the scatter series, here without the "Setting: " prefix that
    // the codec series had.
    QCOMPARE(seriesNames(*chart, QAbstractSeries::SeriesTypeScatter),
             QStringList({"Core loss 0 %", "Core loss 2 %"}));
    // No line joins the codecs: the only lines are interval bars and references.
    for (const QString& name : seriesNames(*chart, QAbstractSeries::SeriesTypeLine)) {
      QVERIFY2(name.endsWith(" 95 % interval") || name.startsWith("MOS "), qPrintable(name));
    }
    QCOMPARE(studyChartLegendTexts(*chart),
             QStringList({"Core loss 0 %", "Core loss 2 %", "MOS 4.0", "MOS 3.6"}));
    // Both series at each codec, apart, and within the codec's slot.
    const auto* zero = seriesNamed<QScatterSeries>(*chart, "Core loss 0 %");
    const auto* two = seriesNamed<QScatterSeries>(*chart, "Core loss 2 %");
    QCOMPARE(zero->count(), 2);
    for (int i = 0; i < 2; ++i) {
      QVERIFY(zero->at(i).x() < two->at(i).x());
      // Category i spans i - 0.5 to i + 0.5, and each series sits at its own offset within its
      // codec's slot.
      QVERIFY(std::abs(zero->at(i).x() - i) < 0.5 && std::abs(two->at(i).x() - i) < 0.5);
    }
    // Loss 2 with G.729A: 4.2 - 0.2 - 0.5 = 3.5.
    QCOMPARE(two->at(1).y(), mosOf("2", "G.729A"));
  }

  // A list whose entries are quantities lies on a number axis at their
  // values (100 ms five times as far as 20 ms), in ms; one with a word among
  // them stays in categories, and a list on the second axis names its
  // setting in the legend.
  void quantityListsLieAtTheirValues() {
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "jitterbuff=20mS,100mS,200mS"),
                                      parseStudyAxis("--sweep", "routeflap=None,20mS")};
    // The mean is constant because only the x positions matter here.
    const auto rows = gridRows(axes, [](const auto&) { return 4.0; });
    const StudyChartData data =
        studyChartData(rows, axes, *findFigure("MOSCQvalue"), {"opening settings", 1, 7, {}});
    QCOMPARE(data.xLabel, QString("Jitter buffer (ms)"));
    QVERIFY(data.xCategories.empty());
    QCOMPARE(data.series.size(), std::size_t{2});
    QCOMPARE(data.series[0].name, QString("Route flap: None"));
    QCOMPARE(data.series[1].name, QString("Route flap: 20 ms"));
    std::vector<double> xs;
    for (const StudyChartPoint& point : data.series[1].points) xs.push_back(point.x);
    // The values are converted to ms and placed at their numbers, not at list indices.
    QCOMPARE(xs, (std::vector<double>{20, 100, 200}));
    // One run a point draws no interval, and the caption promises none.
    QCOMPARE(data.caption, QString("1 run a point, seed 7"));
    const std::unique_ptr<QChart> chart = buildStudyChart(data);
    QVERIFY(valueAxis(*chart, Qt::Horizontal) != nullptr);

    const std::vector<StudyAxis> words{parseStudyAxis("--sweep", "jitterbuff=Disabled,20mS")};
    const StudyChartData listed = studyChartData(gridRows(words, [](const auto&) { return 4.0; }),
                                                 words, *findFigure("MOSCQvalue"), {"x", 3, 7, {}});
    // With Disabled and a single quantity, the test expects categories, "20mS" written as "20 ms",
    // and no "(ms)" in the label.
    QCOMPARE(listed.xCategories, (std::vector<QString>{"Disabled", "20 ms"}));
    QCOMPARE(listed.xLabel, QString("Jitter buffer"));
  }

  // A list of quantities with a word among them: the quantities on a number
  // axis at their values, the word at its left one scale step away, named
  // on the axis, its point not joined to the line.
  void wordsOfAQuantityListLieBesideTheNumberAxis_data() {
    QTest::addColumn<QString>("sweep");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("word");
    QTest::addColumn<double>("wordX");
    QTest::addColumn<std::vector<double>>("xs");
    QTest::addColumn<QStringList>("axisLabels");
    // Quantities 20 and 50 get steps of 5, so None sits at 15, one step left of 20, and the labels
    // after the word run from 20 to 50 in fives.
    QTest::newRow("route flap") << "routeflap=None,20mS,50mS"
                                << "Route flap (ms)"
                                << "None" << 15.0 << std::vector<double>{15, 20, 50}
                                << QStringList{"None", "20", "25", "30", "35", "40", "45", "50"};
    // The scale runs from 0 in steps of 50, so Disabled sits at -50 even though it comes last; its
    // point stays last, in list order.
    QTest::newRow("jitter buffer, the word last")
        << "jitterbuff=20mS,100mS,200mS,Disabled"
        << "Jitter buffer (ms)"
        << "Disabled" << -50.0 << std::vector<double>{20, 100, 200, -50}
        << QStringList{"Disabled", "0", "50", "100", "150", "200"};
  }
  void wordsOfAQuantityListLieBesideTheNumberAxis() {
    QFETCH(QString, sweep);
    QFETCH(QString, label);
    QFETCH(QString, word);
    QFETCH(double, wordX);
    QFETCH(std::vector<double>, xs);
    QFETCH(QStringList, axisLabels);
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", sweep.toStdString())};
    const StudyChartData data = studyChartData(gridRows(axes, [](const auto&) { return 4.0; }),
                                               axes, *findFigure("MOSCQvalue"), {"x", 3, 7, {}});
    QCOMPARE(data.xLabel, label);
    QVERIFY(data.xCategories.empty());
    QCOMPARE(data.xSideCategories.size(), std::size_t{1});
    QCOMPARE(data.xSideCategories[0].name, word);
    QCOMPARE(data.xSideCategories[0].x, wordX);
    std::vector<double> pointXs;
    for (const StudyChartPoint& point : data.series.at(0).points) pointXs.push_back(point.x);
    QCOMPARE(pointXs, xs);

    const std::unique_ptr<QChart> chart = buildStudyChart(data);
    const auto horizontal = chart->axes(Qt::Horizontal);
    QCOMPARE(horizontal.size(), 1);
    auto* axis = qobject_cast<QCategoryAxis*>(horizontal.front());
    QVERIFY(axis != nullptr);
    QCOMPARE(axis->categoriesLabels(), axisLabels);
    // The word's category ends at its x, and the axis starts to the left of it so the point is
    // drawn.
    QCOMPARE(axis->endValue(word), wordX);
    QVERIFY(axis->min() < wordX);
    // The line joins the quantities only; the word's point stands alone.
    const QLineSeries* line = nullptr;
    const QScatterSeries* alone = nullptr;
    for (QAbstractSeries* series : chart->series()) {
      // Only the figure's own series, MOS-CQ, are considered, not the reference lines.
      if (series->name() != "MOS-CQ") continue;
      if (series->type() == QAbstractSeries::SeriesTypeLine)
        line = qobject_cast<QLineSeries*>(series);
      if (series->type() == QAbstractSeries::SeriesTypeScatter)
        alone = qobject_cast<QScatterSeries*>(series);
    }
    QVERIFY(line != nullptr && alone != nullptr);
    // The line has one point fewer than the list: the word's point is left out.
    QCOMPARE(line->count(), static_cast<int>(xs.size()) - 1);
    for (const QPointF& point : line->points()) QVERIFY(point.x() != wordX);
    QCOMPARE(alone->points(), QList<QPointF>{QPointF(wordX, 4.0)});
  }

  // A title too long for the chart's width goes on two lines, or shrinks,
  // and is never cut; so does the caption.
  void aLongTitleWrapsOrShrinksWhole_data() {
    QTest::addColumn<int>("width");
    // One line is expected at 1200 px, at most two at 520, and at most four at 300.
    QTest::newRow("wide") << 1200;
    QTest::newRow("narrow") << 520;
    QTest::newRow("very narrow") << 300;
  }
  void aLongTitleWrapsOrShrinksWhole() {
    QFETCH(int, width);
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "CoreLossRate=0:2:1"),
                                      parseStudyAxis("--sweep", "routeflap=None,20mS")};
    const auto rows = gridRows(axes, [](const auto& v) { return mosOf(v[0], "G.711PLC"); });
    const StudyChartData data = studyChartData(
        rows, axes, *findFigure("MOSCQvalue"),
        {"Local access link type ADSL, Local access occupancy 40 %, Core loss 2 %, Jitter buffer "
         "60mS",
         3,
         7,
         {}});
    const std::unique_ptr<QChart> chart = buildStudyChart(data);
    chart->resize(width, 500);
    // studyChartTitle gives back the whole title whatever wrapping or font size the chart applied.
    QCOMPARE(studyChartTitle(*chart), data.title);
    const QStringList lines = chart->title().split(QStringLiteral("<br>"));
    QVERIFY(lines.size() <= (width < 400 ? 4 : 2));
    const QFontMetricsF title(chart->titleFont());
    for (const QString& line : lines) {
      // Each line, stripped of markup and measured in the title font, must fit within the chart's
      // width.
      QVERIFY2(
          title.horizontalAdvance(QTextDocumentFragment::fromHtml(line).toPlainText()) <= width,
          qPrintable(line));
    }
    if (width == 1200) QCOMPARE(lines.size(), 1);
    const auto* caption = [&]() -> const QGraphicsSimpleTextItem* {
      for (QGraphicsItem* item : chart->childItems()) {
        auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item);
        // The caption is the simple text item tagged "caption" in data slot 0.
        if (text != nullptr && text->data(0).toString() == "caption") return text;
      }
      return nullptr;
    }();
    QVERIFY(caption != nullptr);
    QVERIFY(caption->boundingRect().width() <= width);
  }

  void referenceLinesFollowTheFigure_data() {
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QStringList>("labels");
    // MOS figures get 4.0 and 3.6, and both one-way delay figures get 150 and 400 ms.
    QTest::newRow("MOS") << "MOSCQvalue" << QStringList{"MOS 4.0", "MOS 3.6"};
    QTest::newRow("mouth to ear") << "MouthToEar" << QStringList{"150 ms", "400 ms"};
    QTest::newRow("its 95th percentile") << "MouthToEarP95" << QStringList{"150 ms", "400 ms"};
    // Milliseconds, but no one-way delay: no planning bands.
    QTest::newRow("jitter") << "JitterLevel" << QStringList{};
    QTest::newRow("R") << "RCQvalue" << QStringList{};
  }

  void referenceLinesFollowTheFigure() {
    QFETCH(QString, figure);
    QFETCH(QStringList, labels);
    // 0:40:20 gives 0, 20 and 40, so the means are 100, 130 and 160.
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "LocalAccOccup=0:40:20")};
    const auto rows = gridRows(axes, [](const auto& v) { return 100 + std::stod(v[0]) * 1.5; });
    const StudyChartData data =
        studyChartData(rows, axes, *findFigure(figure.toStdString()), {"x", 3, 7, {}});
    QStringList shown;
    for (const StudyReferenceLine& line : data.references) shown << line.label;
    QCOMPARE(shown, labels);
  }

  void delayFigureShowsNearLinesInRangeAndEveryLineInTheLegend() {
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "LocalAccOccup=0:40:20")};
    // 100 to 160 ms: 150 ms is among the data, 400 ms far above.
    const auto rows = gridRows(axes, [](const auto& v) { return 100 + std::stod(v[0]) * 1.5; });
    const StudyChartData data =
        studyChartData(rows, axes, *findFigure("MouthToEarP95"), {"x", 3, 7, {}});
    QCOMPARE(data.yLabel, QString("Mouth to ear p95 (ms)"));
    QCOMPARE(data.series.front().name, QString("Mouth to ear p95"));
    const std::unique_ptr<QChart> chart = buildStudyChart(data);
    // The 400 ms line keeps its plain series name, while its legend text says that it lies out of
    // range.
    QCOMPARE(studyChartLegendTexts(*chart),
             QStringList({"Mouth to ear p95", "150 ms", "400 ms (above the range shown)"}));
    const QValueAxis* y = valueAxis(*chart, Qt::Vertical);
    // The axis covers the means with their ±0.05 intervals, 99.95 to 160.05, but stops below 400.
    QVERIFY(y->min() <= 99.95 && y->max() >= 160.05);
    QVERIFY2(y->max() < 400, qPrintable(QString::number(y->max())));
    // The two lines are told apart by their dashes.
    const auto* low = seriesNamed<QLineSeries>(*chart, "150 ms");
    const auto* high = seriesNamed<QLineSeries>(*chart, "400 ms");
    QVERIFY(low != nullptr && high != nullptr);
    QCOMPARE(low->at(0).y(), 150.0);
    QVERIFY(low->pen().style() != Qt::SolidLine && high->pen().style() != Qt::SolidLine);
    // The two lines must use different dash styles.
    QVERIFY(low->pen().style() != high->pen().style());
  }

  void searchShowsTestedPointsThresholdCrossingAndBracket() {
    const SearchRange range = parseSearchRange("--find", "CoreLossRate=0:10");
    const FigureCondition condition = parseFigureCondition("--until", "MOSCQvalue<3.6");
    SearchResult result;
    // Means are 4.1 - 0.075 × value: 6.25 gives 3.63125, above 3.6, and 6.8 gives 3.59, below it.
    result.values = {0, 5, 6.25, 6.8, 7.5, 10};
    for (const double value : result.values) {
      StudyRow row;
      SampleStatistics statistics;
      statistics.count = 10;
      statistics.mean = 4.1 - value * 0.075;
      statistics.intervalLow = statistics.mean - 0.03;
      statistics.intervalHigh = statistics.mean + 0.03;
      row.statistics.assign(figureCatalogue().size(), statistics);
      result.rows.push_back(row);
    }
    result.crossing = 6.8;
    result.lastFailing = 6.25;
    result.bracketLow = 5;
    result.bracketHigh = 7.5;
    const StudyChartData data =
        searchChartData(result, range, condition, {"opening settings", 10, {}, {}});
    QCOMPARE(data.title,
             QString("MOS-CQ against core loss: where it first meets MOS-CQ < 3.6; opening "
                     "settings"));
    // All six tested values become points, in the order tested.
    QCOMPARE(data.series.front().points.size(), std::size_t{6});
    QVERIFY(data.mark.has_value());
    QCOMPARE(data.mark->x, 6.8);
    QCOMPARE(data.mark->y, 4.1 - 6.8 * 0.075);

    const std::unique_ptr<QChart> chart = buildStudyChart(data);
    // The title is HTML-escaped when drawn, so "<" shows as text.
    QCOMPARE(chart->title(), data.title.toHtmlEscaped());  // drawn as it reads, "<" and all
    // The bracket band comes first in the legend, then the figure, the condition's threshold line
    // and the crossing mark.
    QCOMPARE(studyChartLegendTexts(*chart),
             QStringList({"Sure to lie in 5 to 7.5 %", "MOS-CQ", "MOS-CQ < 3.6",
                          "Crossing: Core loss 6.8 %"}));
    const auto* band = seriesNamed<QAreaSeries>(*chart, "Sure to lie in 5 to 7.5 %");
    QVERIFY(band != nullptr);
    // The band's upper edge runs from the bracket's low value to its high value.
    QCOMPARE(band->upperSeries()->at(0).x(), 5.0);
    QCOMPARE(band->upperSeries()->at(1).x(), 7.5);
    const auto* crossing = seriesNamed<QScatterSeries>(*chart, "Crossing: Core loss 6.8 %");
    QVERIFY(crossing != nullptr);
    QCOMPARE(crossing->at(0), QPointF(6.8, 4.1 - 6.8 * 0.075));
    QCOMPARE(seriesNamed<QLineSeries>(*chart, "MOS-CQ < 3.6")->at(0).y(), 3.6);
    QCOMPARE(valueAxis(*chart, Qt::Horizontal)->titleText(), QString("Core loss (%)"));

    // Without a crossing there is nothing to mark.
    result.outcome = SearchOutcome::kNeverHolds;
    const StudyChartData never =
        searchChartData(result, range, condition, {"opening settings", 10, {}, {}});
    QVERIFY(!never.mark && !never.band);
  }

  void legendWrapsWithinANarrowChart() {
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "CoreLossRate=0:2:1"),
                                      parseStudyAxis("--sweep", "codectype=*")};
    const auto rows = gridRows(axes, [](const auto& v) { return 4 - std::stod(v[0]) * 0.1; });
    const std::unique_ptr<QChart> chart =
        buildStudyChart(studyChartData(rows, axes, *findFigure("MOSCQvalue"), {"x", 3, 7, {}}));
    chart->resize(420, 600);
    std::vector<QRectF> placed;
    for (QGraphicsItem* item : chart->childItems()) {
      for (QGraphicsItem* child : item->childItems()) {
        const auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(child);
        // Legend texts are tagged "legend" in data slot 0 and sit one level below the chart's
        // children.
        if (text == nullptr || text->data(0).toString() != "legend") continue;
        // Each rectangle is mapped into chart coordinates so it can be compared with the 420 × 600
        // size.
        const QRectF rect = text->mapRectToItem(chart.get(), text->boundingRect());
        QVERIFY2(rect.left() >= 0 && rect.right() <= 420, qPrintable(text->text()));
        QVERIFY2(rect.bottom() <= 600, qPrintable(text->text()));
        placed.push_back(rect);
      }
    }
    QCOMPARE(static_cast<qsizetype>(placed.size()), studyChartLegendTexts(*chart).size());
    QVERIFY(placed.size() >= axes[1].values.size());
    // More than one row, and none over another; the plot ends above them.
    double top = placed.front().top();
    for (const QRectF& rect : placed) top = std::min(top, rect.top());
    // The last item starts below the topmost one, so the legend has wrapped onto more than one
    // row.
    QVERIFY(placed.back().top() > top);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      for (std::size_t j = i + 1; j < placed.size(); ++j) QVERIFY(!placed[i].intersects(placed[j]));
    }
    QVERIFY(chart->plotArea().bottom() < top);
  }

  void svgDrawsTheTextsInAValidFontFamily() {
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "CoreLossRate=0:2:1")};
    const auto rows = gridRows(axes, [](const auto& v) { return 4 - std::stod(v[0]) * 0.1; });
    StudyChartData data =
        studyChartData(rows, axes, *findFigure("MOSCQvalue"), {"opening settings", 3, 7, {}});
    // The "<" and "&" must be escaped, or the SVG would not parse.
    data.title = "Where MOS-CQ < 3.6 & why";  // as --plot-title may give it
    const std::unique_ptr<QChart> chart = buildStudyChart(data, {studyChartTextPixels(800)});
    QTemporaryDir directory;
    const QString file = directory.filePath("study.svg");
    QVERIFY(saveStudyChart(*chart, file, 1200, 800));
    const QString svg = readAll(file);
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QStringList texts;
    // Captures the trimmed text content of each text element that directly holds plain text.
    const QRegularExpression text(">([^<>]+)</text>");
    for (auto match = text.globalMatch(svg); match.hasNext();) {
      texts << match.next().captured(1).trimmed();
    }
    // The title appears escaped in the SVG text; the other strings appear as written.
    for (const QString& expected : {data.title.toHtmlEscaped(), kCaption, QString("Core loss (%)"),
                                    QString("MOS-CQ"), QString("MOS 4.0"), QString("MOS 3.6")}) {
      QVERIFY2(texts.contains(expected), qPrintable(expected));
    }
    // Every family named ends in a generic family.
    const QRegularExpression family("font-family=\"([^\"]*)\"");
    int families = 0;
    for (auto match = family.globalMatch(svg); match.hasNext(); ++families) {
      const QString value = match.next().captured(1);
      // Each family list must end in the generic sans-serif, or be only that, so a viewer without
      // the named font still has one to use.
      QVERIFY2(value.endsWith(", sans-serif") || value == "sans-serif", qPrintable(value));
    }
    QVERIFY(families > 0);
  }

  void genericFontFamiliesAreAddedOnce_data() {
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QByteArray>("expected");
    // A bare family is quoted and gets ", sans-serif" appended; a list already ending so is left
    // unchanged; an empty one becomes sans-serif; and every attribute in the input is handled.
    QTest::newRow("Qt's default") << QByteArray("<g font-family=\"Sans Serif\" font-size=\"9\">")
                                  << QByteArray(
                                         "<g font-family=\"'Sans Serif', sans-serif\" "
                                         "font-size=\"9\">");
    QTest::newRow("already generic") << QByteArray("<g font-family=\"'DejaVu Sans', sans-serif\">")
                                     << QByteArray("<g font-family=\"'DejaVu Sans', sans-serif\">");
    QTest::newRow("empty") << QByteArray("<g font-family=\"\">")
                           << QByteArray("<g font-family=\"sans-serif\">");
    QTest::newRow("two") << QByteArray("font-family=\"A\" x font-family=\"B\"")
                         << QByteArray(
                                "font-family=\"'A', sans-serif\" x "
                                "font-family=\"'B', sans-serif\"");
  }

  void genericFontFamiliesAreAddedOnce() {
    QFETCH(QByteArray, svg);
    QFETCH(QByteArray, expected);
    QCOMPARE(withGenericFontFamilies(svg), expected);
  }

  void niceScaleStepsAreOneTwoTwoAndAHalfOrFive_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("niceLow");
    QTest::addColumn<double>("niceHigh");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    // Data from 3.515 to 4.285 rounds out to 3.4 and 4.4 in steps of 0.2, with one decimal for the
    // labels.
    QTest::newRow("MOS data") << 3.515 << 4.285 << 3.4 << 4.4 << 0.2 << 1;
    QTest::newRow("loss 0 to 10") << 0.0 << 10.0 << 0.0 << 10.0 << 2.0 << 0;
    QTest::newRow("quarter steps") << 0.0 << 1.3 << 0.0 << 1.5 << 0.25 << 2;
    QTest::newRow("twenty-five") << 0.0 << 130.0 << 0.0 << 150.0 << 25.0 << 0;
    // 95 to 410 widens to 0 to 500 in steps of 100.
    QTest::newRow("hundreds") << 95.0 << 410.0 << 0.0 << 500.0 << 100.0 << 0;
    // A single value still gets a range, 4.4 to 5.6 around 5.
    QTest::newRow("one value") << 5.0 << 5.0 << 4.4 << 5.6 << 0.2 << 1;
    QTest::newRow("negative") << -3.0 << 3.0 << -3.0 << 3.0 << 1.0 << 0;
  }

  void niceScaleStepsAreOneTwoTwoAndAHalfOrFive() {
    QFETCH(double, low);
    QFETCH(double, high);
    const NiceScale scale = niceScale(low, high);
    QTEST(scale.low, "niceLow");
    QTEST(scale.high, "niceHigh");
    QTEST(scale.step, "step");
    QTEST(scale.decimals, "decimals");
  }

  void pngHasItsSizeAndAnUnwritablePlaceFails() {
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "CoreLossRate=0:2:1")};
    const auto rows = gridRows(axes, [](const auto& v) { return 60 - std::stod(v[0]); });
    const StudyChartData data =
        studyChartData(rows, axes, *findFigure("RCQvalue"),
                       {"x", 1, {}, parseFigureCondition("--until", "RCQvalue<59")});
    QCOMPARE(data.references.size(), std::size_t{1});
    QCOMPARE(data.references[0].value, 59.0);
    QCOMPARE(data.references[0].label, QString("R-CQ < 59"));
    const std::unique_ptr<QChart> chart = buildStudyChart(data, {studyChartTextPixels(1000)});
    QTemporaryDir directory;
    QVERIFY(saveStudyChart(*chart, directory.filePath("study.png"), 1500, 1000));
    const QImage image(directory.filePath("study.png"));
    QCOMPARE(image.size(), QSize(1500, 1000));
    std::string reason;
    // The directory "missing" does not exist, so saving fails, gives a reason and leaves no file
    // behind.
    QVERIFY(!saveStudyChart(*chart, directory.filePath("missing/study.png"), 1500, 1000, &reason));
    QVERIFY(!reason.empty());
    QVERIFY(!QFile::exists(directory.filePath("missing/study.png")));
  }
};

}  // namespace linkwright

// QTEST_MAIN makes a main that runs the object's test slots, and the moc include compiles the
// Q_OBJECT class defined in this file.
QTEST_MAIN(linkwright::StudyChartTest)
#include "study_chart_test.moc"
