#include <QAbstractItemView>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include "gui_stall_probe.h"
#include "support/entry_list.h"
#include "window/canvas_view.h"
#include "window/list_box.h"
#include "window_fixture.h"

namespace {

using linkwright::testing::readFile;

QString vectorPath(const char* name) {
  return QStringLiteral(LINKWRIGHT_TEST_DATA_DIR "/vectors/opening-values/") +
         QString::fromLatin1(name);
}

// The expected twelve texts of the opening-values vector, by field name.
QHash<QString, QString> expectedFields() {
  const QList<QByteArray> lines = readFile(vectorPath("stdout.tsv")).split('\n');
  const QList<QByteArray> names = lines.value(0).split('\t');
  const QList<QByteArray> values = lines.value(1).split('\t');
  QHash<QString, QString> fields;
  for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
    fields.insert(QString::fromLatin1(names[i]), QString::fromLatin1(values[i].trimmed()));
  }
  return fields;
}

}  // namespace

// Runs from the window: the log, the fields, the plots, and runs that stop.
// Each test works in its own temporary directory, where logfile.dat lands.
class RunTest : public QObject, linkwright::testing::WindowFixture {
  Q_OBJECT

 private:
  // The share of light cyan pixels along a row of the delay canvas, in the
  // span of the horizontal grid lines (500 twips to the right edge).
  static double cyanShare(const QImage& image, int row) {
    const int from = image.width() * 500 / 10275 + 2;
    int cyan = 0;
    for (int x = from; x < image.width(); ++x) {
      if (image.pixelColor(x, row) == QColor(0, 255, 255)) ++cyan;
    }
    return double(cyan) / double(image.width() - from);
  }

 private slots:
  void init() { open(); }
  void cleanup() { close(); }

  // The first run after start-up with the opening settings is the reference
  // run: 2055 packets, its log and its twelve texts exactly as expected.
  void runWithTheOpeningValues() {
    pressRun();
    QCOMPARE(window().findChild<QMessageBox*>(), nullptr);

    const QByteArray written = log();
    QCOMPARE(lineCount(written), 2055);
    QCOMPARE(written, readFile(vectorPath("logfile.dat")));

    const QHash<QString, QString> expected = expectedFields();
    QCOMPARE(expected.size(), qsizetype(linkwright::kResultFieldCount));
    for (const linkwright::FigureInfo& info : linkwright::fieldFigures()) {
      const std::string_view name = info.key;
      const QString key = QString::fromLatin1(name.data());
      QCOMPARE(field(name), expected.value(key));
    }
  }

  // nominalDelay 102: grid lines for 100, 110, ... 170 ms, the top edge at
  // 180 ms. Rows for 100 to 140 lie below the trace (about 160 ms) and must
  // be light cyan across; rows half-way between lines must not.
  void delayCanvasShowsItsGridRows() {
    pressRun();
    const QImage image = window().delayView().canvas().image();
    const double pixelsPerTwip = double(image.height()) / 2115.0;
    const double baselineY = 0.95 * 2115.0;
    const double yScale = baselineY / 40.0 / 2.0;
    for (int label = 100; label <= 140; label += 10) {
      const double y = (baselineY - (label - 100) * yScale) * pixelsPerTwip;
      double best = 0;
      for (int row = int(y) - 1; row <= int(y) + 1; ++row) {
        best = std::max(best, cyanShare(image, row));
      }
      QVERIFY2(best > 0.9, qPrintable(QStringLiteral("no grid row for %1 ms").arg(label)));
      const double between = (baselineY - (label - 95) * yScale) * pixelsPerTwip;
      QVERIFY2(cyanShare(image, int(between)) < 0.1,
               qPrintable(QStringLiteral("cyan between %1 and %2 ms").arg(label).arg(label + 10)));
    }
  }

  void secondRunIsADifferentRun() {
    pressRun();
    const QByteArray first = log();
    QVERIFY(!window().delayView().canvas().image().isNull());
    pressRun();
    const QByteArray second = log();
    QCOMPARE(lineCount(second), 2055);
    QVERIFY(first != second);
  }

  // The locale's separator reaches the result texts and the log.
  void decimalCommaLocale() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    pressRun();
    QCOMPARE(field("JitterLevel"), QStringLiteral("2,9mS"));
    QCOMPARE(field("MOSLQvalue"), QStringLiteral("4,2"));
    QByteArray expected = readFile(vectorPath("logfile.dat"));
    expected.replace('.', ',');
    QCOMPARE(log(), expected);
  }

  // A run that stops shows the error, leaves the log as set-up left it, and
  // the window then runs a good scenario.
  void runThatStops_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("logAfter");
    // The codec is needed before the log is created: an old log stays.
    QTest::newRow("typed codec") << "codectype"
                                 << "g.711noplc"
                                 << QString::fromStdString(
                                        "Invalid index: Codec (codectype) has no entry selected: "
                                        "\"g.711noplc\"; entries: " +
                                        linkwright::testing::entryList("codectype") +
                                        "; did you mean \"G.711noPLC\"?")
                                 << QByteArray("an older run\r\n");
    // Occupancies are converted after the log is created: it is empty.
    QTest::newRow("occupancy with letters")
        << "LocalLanOccup"
        << "12abc"
        << "Type mismatch: Local LAN occupancy (LocalLanOccup) is not a number: \"12abc\""
        << QByteArray();
  }
  void runThatStops() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QByteArray, logAfter);
    {
      QFile old(QStringLiteral("logfile.dat"));
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("an older run\r\n");
    }
    const QString jitterBefore = field("JitterLevel");

    QLineEdit* edit = name == QStringLiteral("codectype")
                          ? control<linkwright::ListBox>(name)->lineEdit()
                          : control<QLineEdit>(name);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    pressRun();

    QCOMPARE(takeErrorMessage(), message);
    QCOMPARE(log(), logAfter);
    QCOMPARE(field("JitterLevel"), jitterBefore);
    QVERIFY(window().isEnabled());

    // Put the control right again and run.
    if (name == QStringLiteral("codectype")) {
      auto* list = control<linkwright::ListBox>(name);
      list->showPopup();
      list->view()->setCurrentIndex(list->model()->index(1, 0));
      QTest::keyClick(list->view(), Qt::Key_Return);
    } else {
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("0"));
    }
    pressRun();
    QCOMPARE(window().findChild<QMessageBox*>(), nullptr);
    QCOMPARE(lineCount(log()), 2055);
    QVERIFY(field("JitterLevel").endsWith(QStringLiteral("mS")));
  }

  // A run at the finest zoom is made on a worker: the window's timers tick
  // throughout, and a second run asked for meanwhile is not made and takes
  // no draws. The longest gap between ticks is printed (docs/window.md
  // quotes it).
  void finestZoomRunLeavesTheWindowAnswering() {
    auto* zoom = control<QScrollBar>(QStringLiteral("hscale"));
    zoom->setValue(zoom->minimum());
    bool secondRunRefused = false;
    linkwright::testing::GuiStallProbe probe([&] {
      if (secondRunRefused || !session().isRunning()) return;
      window().run();
      secondRunRefused = session().runNumber() == 1;
    });
    probe.start();
    pressRun();
    probe.stop();
    qInfo("finest-zoom run: %d timer ticks, longest GUI-thread stall %lld ms", probe.ticks(),
          probe.longestGapMs());
    QVERIFY2(probe.ticks() > 1, qPrintable(QString::number(probe.ticks())));
    QVERIFY(secondRunRefused);
    QVERIFY(!session().isBusy());
    QCOMPARE(window().findChild<QMessageBox*>(), nullptr);
    const QByteArray threaded = log();
    const auto fieldsThreaded = fields();
    QCOMPARE(session().runNumber(), 1);

    // The same run again from the same start: the refused run drew nothing.
    session().reseed(std::nullopt);
    pressRun();
    QCOMPARE(log(), threaded);
    QCOMPARE(fields(), fieldsThreaded);
    QVERIFY(lineCount(threaded) > 2055);
  }
};

QTEST_MAIN(RunTest)
#include "run_test.moc"
