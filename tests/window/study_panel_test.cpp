/*
 * Drives a StudyPanel the way a user would. Each test builds the panel from a function that
 * returns its base scenario, then fills the setting, values, runs and seed boxes, which it finds
 * by object name. It starts the study and waits on the studyFinished signal before reading the
 * rows, table, status label and chart. The first test also runs the command-line program with the
 * same sweep and compares its csv output byte for byte with the panel's csvText, the clipboard and
 * an exported file. Other tests cover cancelling, sorting, layout, the Enter key and input that is
 * refused before anything runs.
 */
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>
#include <utility>

#include "chart/study_chart.h"
#include "run/figure_catalogue.h"
#include "scenario/catalogue.h"
#include "scenario/scenario.h"
#include "scenario/setting_registry.h"
#include "scenario/settings_layer.h"
#include "window/study_panel.h"

using linkwright::Scenario;
using linkwright::StudyPanel;

// The Study panel: it runs the study off the interface thread and shows the
// same rows the command line prints for the same scenario and seed.
class StudyPanelTest : public QObject {
  Q_OBJECT

 private:
  // Base scenario for the first test. Its two settings reappear as --set arguments to the command
  // line and in the chart title, so a change here must change both.
  static Scenario lossyPath() {
    Scenario scenario;
    linkwright::setSettingText(scenario, "CoreLossRate", "2");
    linkwright::setSettingText(scenario, "LocalLink", "ADSL");
    return scenario;
  }

  // Fills the study's boxes through their object names. findData looks the setting up by its item
  // data, so an unknown setting gives -1, which leaves the combo with no current item instead of
  // failing here.
  static void describe(StudyPanel& panel, const QString& setting, const QString& values, int runs,
                       const QString& seed) {
    auto* first = panel.findChild<QComboBox*>(QStringLiteral("studyFirstSetting"));
    first->setCurrentIndex(first->findData(setting));
    panel.findChild<QLineEdit*>(QStringLiteral("studyFirstValues"))->setText(values);
    panel.findChild<QSpinBox*>(QStringLiteral("studyRuns"))->setValue(runs);
    panel.findChild<QLineEdit*>(QStringLiteral("studySeed"))->setText(seed);
  }

  // Text of the status label, which the tests read for the point count, the Cancelled prefix or an
  // error's words.
  static QString status(StudyPanel& panel) {
    return panel.findChild<QLabel*>(QStringLiteral("studyStatus"))->text();
  }

 private slots:
  void rowsAreTheCommandLinesForTheSameScenarioAndSeed() {
    // The panel takes a function that yields the base scenario, not a scenario value.
    StudyPanel panel(lossyPath);
    // The "*" value asks for every codec in the catalogue, with three runs a point and seed 7.
    // These must match the --sweep, --runs and --seed arguments given to the command line below.
    describe(panel, QStringLiteral("codectype"), QStringLiteral("*"), 3, QStringLiteral("7"));
    // The spy is made before startStudy so that a quick finish is not missed.
    QSignalSpy finished(&panel, &StudyPanel::studyFinished);
    QVERIFY(panel.startStudy());
    // wait spins the event loop for up to two minutes, which lets the signal from the off-thread
    // study be delivered.
    QVERIFY(finished.wait(120000));
    // One point a codec, however many the catalogue holds.
    const std::size_t codecs = linkwright::findSetting("codectype")->catalogue.size();
    QCOMPARE(panel.rows().size(), codecs);
    QCOMPARE(panel.findChild<QTableWidget*>(QStringLiteral("studyTable"))->rowCount(),
             static_cast<int>(codecs));
    QVERIFY2(status(panel).startsWith(QStringLiteral("%1 points").arg(codecs)),
             qPrintable(status(panel)));

    QChart* chart = panel.findChild<QChartView*>(QStringLiteral("studyChart"))->chart();
    QVERIFY(chart != nullptr);
    // The path by its labels, what the chart shows and how sure, and a
    // legend that fits the chart's width however narrow the panel.
    QCOMPARE(linkwright::studyChartTitle(*chart),
             QStringLiteral("MOS-CQ against codec; Local access link type ADSL, "
                            "Core loss 2 %"));
    QCOMPARE(linkwright::studyChartCaption(*chart),
             QStringLiteral("Means of 3 runs a point, seed 7; bars: 95 % confidence intervals "
                            "(Student t)"));
    QCOMPARE(linkwright::studyChartLegendTexts(*chart),
             QStringList({"MOS-CQ", "MOS 4.0", "MOS 3.6"}));

    QProcess cli;
    // Same sweep, runs, seed and settings as the panel, asking for csv, so both outputs can be
    // compared byte for byte.
    cli.start(QStringLiteral(LINKWRIGHT_CLI_PATH),
              {QStringLiteral("--sweep"), QStringLiteral("codectype=*"), QStringLiteral("--runs"),
               QStringLiteral("3"), QStringLiteral("--seed"), QStringLiteral("7"),
               QStringLiteral("--set"), QStringLiteral("CoreLossRate=2"), QStringLiteral("--set"),
               QStringLiteral("LocalLink=ADSL"), QStringLiteral("--format"), QStringLiteral("csv"),
               QStringLiteral("--jobs"), QStringLiteral("1")});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray cliCsv = cli.readAllStandardOutput();
    // Byte equality: the panel's csv must match the command line's standard output exactly, line
    // endings and digits included.
    QCOMPARE(panel.csvText(), cliCsv);
    // Copy gives the full precision; the table shows the catalogue's decimals.
    panel.findChild<QPushButton*>(QStringLiteral("copyStudy"))->click();
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), cliCsv);
    auto* table = panel.findChild<QTableWidget*>(QStringLiteral("studyTable"));
    QVERIFY(table->isSortingEnabled());
    // The mean column is found by header text rather than by position, so new columns do not break
    // the check; -1 means it is absent.
    int mean = -1;
    for (int column = 0; column < table->columnCount(); ++column) {
      if (table->horizontalHeaderItem(column)->text() == QStringLiteral("MOSCQvalue_mean"))
        mean = column;
    }
    QVERIFY(mean >= 0);
    const QString shown = table->item(0, mean)->text();
    // Counts the digits after the point. For "3.72" that is size 4 minus index 1 minus 1, giving
    // 2, which must equal the figure's catalogue decimals.
    QCOMPARE(shown.size() - shown.indexOf(QLatin1Char('.')) - 1,
             linkwright::findFigure("MOSCQvalue")->decimals);
    // A figure in ms or % shows its unit after the rounded number; the
    // tooltip keeps the full text of the csv.
    for (const auto& [column, unit] : {std::pair{QStringLiteral("JitterLevel_mean"), " ms"},
                                       std::pair{QStringLiteral("LossRate_mean"), " %"}}) {
      // Each pair is a column header and the unit text its cell must end with.
      int at = -1;
      for (int c = 0; c < table->columnCount(); ++c) {
        if (table->horizontalHeaderItem(c)->text() == column) at = c;
      }
      QVERIFY2(at >= 0, qPrintable(column));
      const QTableWidgetItem* cell = table->item(0, at);
      QVERIFY2(cliCsv.contains(cell->toolTip().toUtf8()), qPrintable(cell->toolTip()));
      // chopped drops as many characters as the unit has, so "12.3 ms" loses three and leaves
      // "12.3".
      const QString number = cell->text().chopped(qsizetype(std::strlen(unit)));
      QVERIFY2(cell->text().endsWith(QLatin1String(unit)), qPrintable(cell->text()));
      // The shown number must be within 0.05 of the tooltip's full value, which allows rounding to
      // one decimal. A bare "0" passes whatever the tooltip holds.
      QVERIFY2(number == QStringLiteral("0") ||
                   std::abs(number.toDouble() - cell->toolTip().toDouble()) <= 0.05,
               qPrintable(cell->text() + QStringLiteral(" for ") + cell->toolTip()));
    }
    // The header is never cut.
    const QFontMetrics metrics(table->horizontalHeader()->font());
    // The column must be at least as wide as its header text drawn in the header's own font.
    QVERIFY(table->columnWidth(mean) >=
            metrics.horizontalAdvance(QStringLiteral("MOSCQvalue_mean")));

    QTemporaryDir directory;
    // The csv name goes to exportCsv and the two image names to exportChart; each file must end up
    // non-empty.
    for (const char* name : {"study.csv", "study.svg", "study.png"}) {
      const QString file = directory.filePath(QString::fromLatin1(name));
      QVERIFY(file.endsWith(QStringLiteral(".csv")) ? panel.exportCsv(file)
                                                    : panel.exportChart(file));
      QVERIFY2(QFile(file).size() > 0, name);
    }
    QFile csv(directory.filePath(QStringLiteral("study.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The exported file must equal csvText, so file, clipboard and command line all carry the same
    // bytes.
    QCOMPARE(csv.readAll(), panel.csvText());
  }

  void aCapacityStudyPutsTheCallsOnXWithTheirLimit() {
    // G.729A in its own packets on two 512k lines: 19 calls fit each.
    StudyPanel panel([] {
      Scenario scenario;
      linkwright::setSettingText(scenario, "codectype", "G.729A");
      linkwright::setSettingText(scenario, "packetsize", "codec's own");
      linkwright::setSettingText(scenario, "LocalLink", "512k");
      linkwright::setSettingText(scenario, "RemoteLink", "512k");
      return scenario;
    });
    // Choosing "calls" fills the values box with a default range, which is checked before describe
    // replaces it with 1:4.
    auto* first = panel.findChild<QComboBox*>(QStringLiteral("studyFirstSetting"));
    QVERIFY(first->findData(QStringLiteral("calls")) >= 0);
    first->setCurrentIndex(first->findData(QStringLiteral("calls")));
    QCOMPARE(panel.findChild<QLineEdit*>(QStringLiteral("studyFirstValues"))->text(),
             QStringLiteral("1:16"));
    // 1:4 gives four points, the row count checked below.
    describe(panel, QStringLiteral("calls"), QStringLiteral("1:4"), 2, QStringLiteral("3"));
    QSignalSpy finished(&panel, &StudyPanel::studyFinished);
    QVERIFY(panel.startStudy());
    QVERIFY(finished.wait(120000));
    QCOMPARE(panel.rows().size(), std::size_t{4});
    QChart* chart = panel.findChild<QChartView*>(QStringLiteral("studyChart"))->chart();
    QVERIFY(chart != nullptr);
    QVERIFY2(linkwright::studyChartTitle(*chart).startsWith(QStringLiteral("MOS-CQ against calls")),
             qPrintable(linkwright::studyChartTitle(*chart)));
    // Besides the two MOS reference lines, the legend names the call limit, whose 19 follows from
    // the codec and links set above.
    QCOMPARE(linkwright::studyChartLegendTexts(*chart),
             QStringList(
                 {"MOS-CQ", "MOS 4.0", "MOS 3.6", "Calls within the access links' free rate: 19"}));
  }

  void cancelStopsBeforeTheLastPoint() {
    StudyPanel panel([] { return Scenario{}; });
    // 0:20:0.1 gives 201 points (0, 0.1, ... 20) of 50 runs each. That is long enough for the
    // cancel to land first, and fewer than 201 rows proves it did.
    describe(panel, QStringLiteral("CoreLossRate"), QStringLiteral("0:20:0.1"), 50, QString());
    QSignalSpy finished(&panel, &StudyPanel::studyFinished);
    QVERIFY(panel.startStudy());
    // isRunning is already true after startStudy returns, so starting does not block until the
    // study ends.
    QVERIFY(panel.isRunning());
    panel.cancelStudy();
    QVERIFY(finished.wait(120000));
    QVERIFY(panel.rows().size() < 201);
    QVERIFY2(status(panel).startsWith(QStringLiteral("Cancelled")), qPrintable(status(panel)));
    // The panel takes the next study.
    describe(panel, QStringLiteral("jitterbuff"), QStringLiteral("Disabled,20mS"), 1, QString());
    QVERIFY(panel.startStudy());
    QVERIFY(finished.wait(120000));
    QCOMPARE(panel.rows().size(), std::size_t{2});
  }

  // Cancel acts between runs, not only between points: a study of 300
  // points of many runs each stops within half a second.
  void cancelTakesEffectWithinHalfASecond() {
    StudyPanel panel([] { return Scenario{}; });
    // 0:29.9:0.1 gives 300 points (29.9 / 0.1 + 1), each of 400 runs.
    describe(panel, QStringLiteral("CoreLossRate"), QStringLiteral("0:29.9:0.1"), 400, QString());
    QSignalSpy finished(&panel, &StudyPanel::studyFinished);
    QVERIFY(panel.startStudy());
    // Waits 300 ms so the study is under way when Cancel is clicked.
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    // Clicks the button rather than calling cancelStudy, so the button's wiring is covered; the
    // clock runs from the click to the signal.
    panel.findChild<QPushButton*>(QStringLiteral("cancelStudy"))->click();
    QVERIFY(finished.wait(10000));
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(panel.rows().size() < 300);
    QVERIFY2(status(panel).startsWith(QStringLiteral("Cancelled")), qPrintable(status(panel)));
  }

  // Every column sorts by value: counts and swept numbers as numbers ("10"
  // after "9"), a list's entries in the list's order ("100mS" after "20mS").
  void eachColumnSortsByValue() {
    StudyPanel panel([] { return Scenario{}; });
    // 0:10:1 gives 11 loss rates. With three jitter buffer sizes as the second setting, the table
    // holds 11 × 3 = 33 rows.
    describe(panel, QStringLiteral("CoreLossRate"), QStringLiteral("0:10:1"), 1,
             QStringLiteral("5"));
    auto* second = panel.findChild<QComboBox*>(QStringLiteral("studySecondSetting"));
    second->setCurrentIndex(second->findData(QStringLiteral("jitterbuff")));
    panel.findChild<QLineEdit*>(QStringLiteral("studySecondValues"))
        ->setText(QStringLiteral("200mS,20mS,100mS"));
    QSignalSpy finished(&panel, &StudyPanel::studyFinished);
    QVERIFY(panel.startStudy());
    QVERIFY(finished.wait(120000));
    auto* table = panel.findChild<QTableWidget*>(QStringLiteral("studyTable"));
    QCOMPARE(table->rowCount(), 33);
    // A cell that names an entry of this catalogue is compared by that entry's value; any other
    // cell must parse as a number.
    const linkwright::Catalogue sizes = linkwright::findSetting("jitterbuff")->catalogue;
    for (const QString& name : {QStringLiteral("point"), QStringLiteral("CoreLossRate"),
                                QStringLiteral("jitterbuff"), QStringLiteral("MOSCQvalue_mean")}) {
      int column = -1;
      for (int at = 0; at < table->columnCount(); ++at) {
        if (table->horizontalHeaderItem(at)->text() == name) column = at;
      }
      QVERIFY2(column >= 0, qPrintable(name));
      table->sortItems(column, Qt::DescendingOrder);
      // last is only compared from the second row on, so its start value does not matter.
      double last = 0;
      for (int row = 0; row < table->rowCount(); ++row) {
        const QString text = table->item(row, column)->text();
        const auto entry = linkwright::findEntry(sizes, text.toStdString());
        bool number = false;
        const double value = entry ? sizes[*entry].value : text.toDouble(&number);
        QVERIFY2(entry || number, qPrintable(text));
        // Descending order: each value must be no greater than the one in the row above.
        QVERIFY2(row == 0 || value <= last,
                 qPrintable(QStringLiteral("%1 row %2: %3").arg(name).arg(row).arg(text)));
        last = value;
      }
    }
  }

  // The chart takes its share of the room first, and never less than its
  // least height; the table keeps four rows.
  void theChartGetsItsShareFirst() {
    StudyPanel panel([] { return Scenario{}; });
    panel.resize(700, 900);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto* chart = panel.findChild<QChartView*>(QStringLiteral("studyChart"));
    auto* table = panel.findChild<QTableWidget*>(QStringLiteral("studyTable"));
    // At 700x900 the chart must be at least 260 high and more than twice the table's height.
    QVERIFY2(chart->height() >= 260 && chart->height() > 2 * table->height(),
             qPrintable(QStringLiteral("%1 %2").arg(chart->height()).arg(table->height())));
    // The table must still show four rows at its default row height.
    QVERIFY(table->height() >= 4 * table->verticalHeader()->defaultSectionSize());
    panel.resize(700, 400);
    // processEvents lets the layout apply the smaller size before the chart's least height is
    // checked.
    QApplication::processEvents();
    QVERIFY(chart->height() >= 260);
  }

  // Enter in any box of the panel runs the study.
  void enterRunsTheStudy() {
    StudyPanel panel([] { return Scenario{}; });
    describe(panel, QStringLiteral("jitterbuff"), QStringLiteral("Disabled,20mS"), 1,
             QStringLiteral("3"));
    QSignalSpy finished(&panel, &StudyPanel::studyFinished);
    auto* seed = panel.findChild<QLineEdit*>(QStringLiteral("studySeed"));
    // Return in the seed box alone must start the study; startStudy is never called here.
    QTest::keyClick(seed, Qt::Key_Return);
    QVERIFY(finished.wait(60000));
    QCOMPARE(panel.rows().size(), std::size_t{2});
  }

  void badInputIsNamedAndNothingRuns_data() {
    // Each row holds a setting, its values text, a seed text and the words the status must
    // contain. For the first two rows, the words are the bad values themselves.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("words");
    // A range with a step of 0 is refused.
    QTest::newRow("step 0") << "CoreLossRate"
                            << "0:5:0" << QString() << "0:5:0";
    QTest::newRow("empty value") << "CoreLossRate"
                                 << "1,,2" << QString() << "1,,2";
    // A negative seed is refused with its own message.
    QTest::newRow("seed") << "codectype"
                          << "*"
                          << "-3"
                          << "Seed takes a whole number";
  }
  void badInputIsNamedAndNothingRuns() {
    QFETCH(QString, setting);
    QFETCH(QString, values);
    QFETCH(QString, seed);
    QFETCH(QString, words);
    StudyPanel panel([] { return Scenario{}; });
    describe(panel, setting, values, 2, seed);
    // startStudy returns false for each row: nothing runs and no rows appear.
    QVERIFY(!panel.startStudy());
    QVERIFY(!panel.isRunning());
    QVERIFY2(status(panel).contains(words), qPrintable(status(panel)));
    QVERIFY(panel.rows().empty());
  }
};

// QTEST_MAIN builds the QApplication that the widgets and clipboard here need.
QTEST_MAIN(StudyPanelTest)
#include "study_panel_test.moc"
