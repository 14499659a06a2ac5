#include "chart/study_chart.h"

#include <QChart>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "run/figure_catalogue.h"

namespace linkwright {

namespace {

// Three loss rates for each of two codecs; the point at loss 2 of G.729A
// stopped and gives nothing to draw.
std::vector<StudyRow> fixtureRows(const std::vector<StudyAxis>& axes) {
  std::vector<StudyRow> rows;
  const std::size_t figures = figureCatalogue().size();
  std::size_t point = 0;
  for (const std::string& codec : axes[1].values) {
    for (const std::string& loss : axes[0].values) {
      StudyRow row;
      row.point = point++;
      row.values = {loss, codec};
      row.runs = 3;
      const double mean = 4.2 - std::stod(loss) * 0.1 - (codec == "G.729A" ? 0.5 : 0);
      SampleStatistics statistics;
      statistics.count = 3;
      statistics.mean = mean;
      statistics.intervalLow = mean - 0.05;
      statistics.intervalHigh = mean + 0.05;
      row.statistics.assign(figures, statistics);
      if (codec == "G.729A" && loss == "2") {
        row.stop = BatchStop{1, std::nullopt, "stopped"};
        row.runs = 0;
        row.statistics.assign(figures, SampleStatistics{});
      }
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace

class StudyChartTest : public QObject {
  Q_OBJECT

 private slots:
  void svgHoldsTitleAxesSeriesAndOneErrorBarPerPoint() {
    // Loss varies fastest here only for the fixture's sake; the chart takes
    // the first axis as x whatever the order of the rows.
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "CoreLossRate=0:2:1"),
                                      parseStudyAxis("--sweep", "codectype=G.711PLC,G.729A")};
    const FigureInfo& mos = *findFigure("MOSCQvalue");
    const StudyChartData data =
        studyChartData(fixtureRows(axes), axes, mos, "LocalAccOccup=40", 3, std::nullopt);
    QCOMPARE(data.series.size(), std::size_t{2});
    QCOMPARE(data.series[1].points.size(), std::size_t{2});
    const std::unique_ptr<QChart> chart = buildStudyChart(data);

    QTemporaryDir directory;
    const QString file = directory.filePath("study.svg");
    QVERIFY(saveStudyChart(*chart, file, 1200, 800));
    QFile svgFile(file);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(svgFile.readAll());

    QStringList texts;
    const QRegularExpression text(">([^<>]+)</text>");
    for (auto match = text.globalMatch(svg); match.hasNext();) {
      texts << match.next().captured(1).trimmed();
    }
    QVERIFY(texts.contains("MOS-CQ against Core loss — LocalAccOccup=40, 3 runs a point"));
    QVERIFY(texts.contains("Core loss (%)"));
    QVERIFY(texts.contains("MOS-CQ (MOS)"));
    QVERIFY(texts.contains("codectype=G.711PLC"));
    QVERIFY(texts.contains("codectype=G.729A"));
    QVERIFY(texts.contains("MOS 4.0"));
    QVERIFY(texts.contains("MOS 3.6"));
    // The interval labels stay out of the legend.
    QVERIFY(!svg.contains("95 % interval"));

    // The error bars: a series colour's line 1.5 wide that runs up and down
    // at each point's x; counted as the places where it runs vertically.
    const QRegularExpression group("<g ([^>]*)>(.*?)</g>",
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression stroke("stroke=\"(#[0-9a-f]{6})\"[^>]*stroke-width=\"1.5\"");
    const QRegularExpression segment("points=\"([-0-9.]+),([-0-9.]+) ([-0-9.]+),([-0-9.]+) \"");
    QSet<QString> barsAt;
    for (auto groups = group.globalMatch(svg); groups.hasNext();) {
      const auto found = groups.next();
      const auto colour = stroke.match(found.captured(1));
      if (!colour.hasMatch() || colour.captured(1) == "#787878") continue;  // not a bar
      for (auto lines = segment.globalMatch(found.captured(2)); lines.hasNext();) {
        const auto line = lines.next();
        if (line.captured(1) == line.captured(3) && line.captured(2) != line.captured(4)) {
          barsAt.insert(colour.captured(1) + "@" + line.captured(1));
        }
      }
    }
    const auto bars = static_cast<int>(barsAt.size());
    QCOMPARE(bars, 5);
  }

  void thresholdReplacesTheMosLinesAndPngHasItsSize() {
    const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "CoreLossRate=0:2:1")};
    std::vector<StudyRow> rows;
    for (std::size_t i = 0; i < 3; ++i) {
      StudyRow row;
      row.point = i;
      row.values = {axes[0].values[i]};
      SampleStatistics statistics;
      statistics.count = 1;
      statistics.mean = 60.0 - static_cast<double>(i);
      row.statistics.assign(figureCatalogue().size(), statistics);
      rows.push_back(row);
    }
    const StudyChartData data = studyChartData(rows, axes, *findFigure("RCQvalue"), "x", 1,
                                               parseFigureCondition("--until", "RCQvalue<59"));
    QCOMPARE(data.references.size(), std::size_t{1});
    QCOMPARE(data.references[0].value, 59.0);
    QCOMPARE(data.references[0].label, QString("RCQvalue<59"));
    const std::unique_ptr<QChart> chart = buildStudyChart(data);
    QTemporaryDir directory;
    QVERIFY(saveStudyChart(*chart, directory.filePath("study.png"), 1500, 1000));
    const QImage image(directory.filePath("study.png"));
    QCOMPARE(image.size(), QSize(1500, 1000));
    QVERIFY(!saveStudyChart(*chart, directory.filePath("missing/study.png"), 1500, 1000));
  }
};

}  // namespace linkwright

QTEST_MAIN(linkwright::StudyChartTest)
#include "study_chart_test.moc"
