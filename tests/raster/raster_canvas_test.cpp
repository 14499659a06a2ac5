#include "raster/raster_canvas.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

#include "engine/random_source.h"
#include "engine/run_error.h"
#include "engine/run_parameters.h"
#include "output/delay_plot.h"
#include "output/plot_call_length.h"
#include "run/run_simulation.h"
#include "scenario/scenario.h"
#include "support/recording_packet_log.h"
#include "support/recording_result_fields.h"

namespace linkwright {

namespace {

QString colourAt(const QImage& image, int x, int y) {
  return QColor(image.pixel(x, y)).name();
}

// Pixels of a rectangle that are not white.
int inkIn(const QImage& image, const QRect& area) {
  int count = 0;
  const QRect clipped = area.intersected(image.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++count;
    }
  }
  return count;
}

// Pixels of one row, within columns [left, right), of the given colour.
int countInRow(const QImage& image, int row, int left, int right, QRgb colour) {
  int count = 0;
  for (int x = left; x < right; ++x) {
    if (image.pixel(x, row) == colour) ++count;
  }
  return count;
}

RunParameters openingParameters() {
  RunParameters parameters;
  parameters.nominalDelay = 102;
  parameters.jitterBufferDelay = 40;
  parameters.localDataSerializationDelay = 93.75;
  parameters.remoteDataSerializationDelay = 93.75;
  return parameters;
}

}  // namespace

class RasterCanvasTest : public QObject {
  Q_OBJECT

 private slots:
  void imageSizeFollowsTwips_data() {
    QTest::addColumn<float>("widthTwips");
    QTest::addColumn<float>("heightTwips");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("delay plot") << 10275.f << 2115.f << qreal(1) << QSize(685, 141);
    QTest::newRow("quality plot") << 10275.f << 1755.f << qreal(1) << QSize(685, 117);
    QTest::newRow("high-DPI") << 10275.f << 2115.f << qreal(2) << QSize(1370, 282);
    QTest::newRow("part pixel rounds up") << 100.f << 20.f << qreal(1) << QSize(7, 2);
    QTest::newRow("empty") << 0.f << 0.f << qreal(1) << QSize(0, 0);
  }
  void imageSizeFollowsTwips() {
    QFETCH(float, widthTwips);
    QFETCH(float, heightTwips);
    QFETCH(qreal, ratio);
    QFETCH(QSize, pixels);
    RasterCanvas canvas(widthTwips, heightTwips, ratio);
    QCOMPARE(canvas.image().size(), pixels);
    QCOMPARE(canvas.image().devicePixelRatio(), ratio);
    QCOMPARE(canvas.scaleWidth(), widthTwips);
    QCOMPARE(canvas.scaleHeight(), heightTwips);
    // Drawing on an empty canvas is clipped away entirely.
    canvas.drawLine(0, 0, 100, 100);
    canvas.setPoint(5, 5);
    canvas.printNumber(1);
  }

  void openingValuesGridRowsAreLightCyan() {
    RasterCanvas canvas(10275, 2115);
    DelayPlot plot(canvas);
    plot.prepare(openingParameters(), 5);
    const QImage& image = canvas.image();
    // Labels 100 to 170 at 2009.25 - k * 25.115625 twips, 15 twips a row.
    const int rows[] = {133, 117, 100, 83, 66, 50, 33, 16};
    for (const int row : rows) {
      QCOMPARE(colourAt(image, 300, row), QStringLiteral("#00ffff"));
      QCOMPARE(colourAt(image, 684, row), QStringLiteral("#00ffff"));
      QCOMPARE(colourAt(image, 300, row + 1), QStringLiteral("#ffffff"));
      QCOMPARE(colourAt(image, 300, row - 1), QStringLiteral("#ffffff"));
    }
    // Grid lines start at the left margin, 500 twips.
    QCOMPARE(colourAt(image, 32, 117), QStringLiteral("#ffffff"));
    QCOMPARE(colourAt(image, 33, 117), QStringLiteral("#00ffff"));
  }

  void lostPacketRunsDownToTheBottomEdge() {
    RasterCanvas canvas(10275, 2115);
    DelayPlot plot(canvas);
    plot.prepare(openingParameters(), 20);
    plot.plotPacket(1, 160, 0);    // x 520 twips, column 34, row 33
    plot.plotPacket(2, -840, 12);  // far below the plot
    plot.plotPacket(3, 160, 0);
    const QImage& image = canvas.image();
    const QString red = QStringLiteral("#ff0000");
    for (int row = 40; row < image.height(); ++row) {
      const bool redInRow = colourAt(image, 34, row) == red || colourAt(image, 35, row) == red;
      QVERIFY2(redInRow, qPrintable(QStringLiteral("row %1").arg(row)));
    }
    // The way back up is the next packet's black segment.
    QCOMPARE(colourAt(image, 37, image.height() - 1), QStringLiteral("#000000"));
  }

  void wholeRunDrawsGridTraceAndLosses() {
    // The opening values with some core loss, on the window's canvas sizes.
    Scenario scenario;
    scenario.coreLossPct = "2";
    RandomSource random;
    RasterCanvas delay(10275, 2115);
    RasterCanvas quality(10275, 1755);
    testing::RecordingPacketLog log;
    testing::RecordingResultFields fields;
    RunOutputs outputs{log, delay, quality, fields};
    const RunSummary summary =
        runSimulation(scenario, classicCallLength(scenario.zoom), random, outputs);
    QVERIFY(summary.results.counters.lostCount > 0);

    const QImage& image = delay.image();
    const QRgb cyan = qRgb(0, 255, 255);
    // Labels 100 to 140 lie below the trace; ticks and lost packets cross
    // them here and there, so most of each row is grid and the next is not.
    for (const int row : {133, 117, 100, 83, 66}) {
      QVERIFY2(countInRow(image, row, 33, 685, cyan) > 550, qPrintable(QString::number(row)));
      QVERIFY2(countInRow(image, row + 1, 33, 685, cyan) < 100, qPrintable(QString::number(row)));
    }
    // Lost packets' segments run down off the bottom edge.
    QVERIFY(countInRow(image, image.height() - 1, 33, 685, qRgb(255, 0, 0)) > 0);
    // The quality trace starts at R = 93, 271 twips from the top.
    QCOMPARE(colourAt(quality.image(), 33, 18), QStringLiteral("#000000"));
  }

  void farOffLinesAreClipped() {
    RasterCanvas canvas(10275, 2115);
    const float huge = 1e30f;
    const float infinity = std::numeric_limits<float>::infinity();
    canvas.drawLine(-huge, 750, huge, 750);
    canvas.drawLine(20000, -5000, 30000, 99999, kLightRed);
    canvas.drawLine(0, infinity, 100, 100, kLightRed);
    canvas.drawLine(std::numeric_limits<float>::quiet_NaN(), 0, 100, 100, kLightRed);
    canvas.setPoint(-1, 50000);
    // An absurd delay: almost straight up from (100, 100) pixels.
    canvas.drawLine(1500, 1500, 1515, -huge, kLightRed);
    const QImage& image = canvas.image();
    // The crossing line covers its row from edge to edge, the steep one its
    // column up to the top edge, and nothing else is drawn.
    QCOMPARE(colourAt(image, 0, 50), QStringLiteral("#000000"));
    QCOMPARE(colourAt(image, 684, 50), QStringLiteral("#000000"));
    QCOMPARE(colourAt(image, 100, 0), QStringLiteral("#ff0000"));
    QCOMPARE(colourAt(image, 100, 100), QStringLiteral("#ff0000"));
    QCOMPARE(inkIn(image, image.rect()), 685 + 100);
  }

  void bottomAndRightEdgesLieOutside() {
    RasterCanvas canvas(10275, 1755);
    canvas.drawLine(500, 1755, 10275, 1755);  // R = 0 lies on the bottom edge
    canvas.drawLine(10275, 0, 10275, 1755);
    QCOMPARE(inkIn(canvas.image(), canvas.image().rect()), 0);
    canvas.drawLine(500, 1754, 10275, 1754);
    QCOMPARE(colourAt(canvas.image(), 684, 116), QStringLiteral("#000000"));
  }

  void clearLeavesWhite() {
    RasterCanvas canvas(1500, 750);
    canvas.drawLine(0, 0, 1500, 750, kLightGreen);
    canvas.setPoint(15, 15);
    canvas.printNumber(42);
    QVERIFY(inkIn(canvas.image(), canvas.image().rect()) > 0);
    canvas.clear();
    QCOMPARE(inkIn(canvas.image(), canvas.image().rect()), 0);
  }

  void pointAndNumberAtTheTextPosition() {
    RasterCanvas canvas(3000, 3000);
    canvas.setPoint(1500, 1500);
    QCOMPARE(colourAt(canvas.image(), 100, 100), QStringLiteral("#000000"));
    canvas.printNumber(100);
    const QImage& image = canvas.image();
    // " 100 " hangs below and to the right of its top-left corner.
    QVERIFY(inkIn(image, QRect(100, 100, 40, 15)) > 10);
    QCOMPARE(inkIn(image, QRect(0, 0, 200, 100)), 0);
    QCOMPARE(inkIn(image, QRect(0, 0, 100, 200)), 0);
    // The next number goes to the start of the next line.
    const float lineHeight = canvas.lineHeightTwips();
    QVERIFY(lineHeight > 150 && lineHeight < 240);
    canvas.printNumber(7);
    const int nextTop = static_cast<int>((1500 + lineHeight) / 15);
    QVERIFY(inkIn(canvas.image(), QRect(0, nextTop, 20, 15)) > 0);
  }

  void highDpiDrawsInDevicePixels() {
    RasterCanvas canvas(1500, 1500, 2);
    canvas.drawLine(0, 750, 1500, 750, kLightCyan);
    QCOMPARE(colourAt(canvas.image(), 199, 100), QStringLiteral("#00ffff"));
    QCOMPARE(colourAt(canvas.image(), 199, 101), QStringLiteral("#ffffff"));
  }

  void changeHookFiresOnceUntilTheImageIsRead() {
    RasterCanvas canvas(1500, 1500);
    int calls = 0;
    canvas.setChangeHook([&calls] { ++calls; });
    canvas.clear();
    for (int i = 0; i < 100; ++i) canvas.drawLine(0, 0, 1500, static_cast<float>(i * 15));
    QCOMPARE(calls, 1);
    (void)canvas.image();
    canvas.drawLine(-100, -100, -50, -50);  // clipped away: nothing changed
    QCOMPARE(calls, 1);
    canvas.setPoint(15, 15);
    QCOMPARE(calls, 2);
  }

  void savePngWritesTheImageAndNamesAPathItCannotWrite() {
    RasterCanvas canvas(10275, 1755);
    canvas.drawLine(0, 750, 10275, 750, kLightRed);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("quality.png"));
    canvas.savePng(path.toStdString());
    const QImage read(path);
    QCOMPARE(read.size(), QSize(685, 117));
    QCOMPARE(colourAt(read, 300, 50), QStringLiteral("#ff0000"));

    const std::string missing = QDir(directory.path()).filePath("no/such/dir.png").toStdString();
    try {
      canvas.savePng(missing);
      QFAIL("expected a file error");
    } catch (const RunError& error) {
      QCOMPARE(error.kind(), RunErrorKind::kFileError);
      QCOMPARE(error.offendingText(), missing);
    }
  }
};

}  // namespace linkwright

QTEST_MAIN(linkwright::RasterCanvasTest)
#include "raster_canvas_test.moc"
