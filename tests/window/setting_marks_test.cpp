/*
 * Checks how the window's setting controls explain themselves. Each control, found by its
 * setting's name, has the setting's help as its tooltip, followed by unit and range lines when the
 * registry gives them. A text box whose content draws a warning is marked by a true "warned"
 * property and a non-empty style sheet, and its tooltip becomes the warning until the text is
 * fixed. The calls box is checked against the bandwidth of both access links, so its mark also
 * follows changes made in other controls.
 */
#include <QLineEdit>
#include <QTest>

#include "scenario/setting_registry.h"
#include "window/list_box.h"
#include "window_fixture.h"

namespace linkwright {
namespace {

// Builds the string from data and size, because a string_view need not end in a null.
QString qText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isMarked(QLineEdit* box) {
  // Both signs are needed: the property alone, or a style sheet alone, counts as unmarked.
  return box->property("warned").toBool() && !box->styleSheet().isEmpty();
}

}  // namespace

class SettingMarksTest : public QObject, linkwright::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() { open(); }
  void cleanup() { close(); }

  void everySettingControlHasItsHelpAsTooltip() {
    // Walks every registered setting, so each one must have a control in the window under its own
    // name.
    for (const SettingInfo& setting : allSettings()) {
      const QString tip = control<QWidget>(qText(setting.name))->toolTip();
      QVERIFY2(tip.startsWith(qText(setting.help)), qPrintable(tip));
      QCOMPARE(tip.contains(QStringLiteral("Unit: ")), !setting.unit.empty());
      QCOMPARE(tip.contains(QStringLiteral("Meaningful values: ")), setting.range.has_value());
    }
  }

  // The unit and the range follow the help line, an open lower end said so.
  void tooltipsGiveUnitAndRange_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tail");
    QTest::newRow("closed range") << "LocalLanOccup"
                                  << "\nUnit: %\nMeaningful values: from 0 to 100";
    QTest::newRow("zoom")
        << "hscale"
        << "\nUnit: tenths of a twip per packet\nMeaningful values: from 2 to 200";
  }
  void tooltipsGiveUnitAndRange() {
    QFETCH(QString, name);
    QFETCH(QString, tail);
    // The whole tooltip must equal the help text followed by the tail, with a newline starting
    // each added line.
    QCOMPARE(control<QWidget>(name)->toolTip(),
             qText(findSetting(name.toStdString())->help) + tail);
  }

  void aWarnedBoxIsMarkedUntilItsTextIsFixed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("fixed");
    // Text that is only partly a number is read up to where the number ends, and the warning names
    // the value used.
    QTest::newRow("partly read") << "CoreLossRate"
                                 << "0.5abc"
                                 << "Core loss (CoreLossRate): \"0.5abc\" is read as 0.5"
                                 << "0.5";
    // A value that parses but lies outside the meaningful range is warned about, with the reason
    // it gives.
    QTest::newRow("out of range")
        << "LocalLanOccup"
        << "120"
        << "Local LAN occupancy (LocalLanOccup): 120 lies outside 0 to 100 %: the LAN is "
           "congested beyond saturation"
        << "100";
  }

  void aWarnedBoxIsMarkedUntilItsTextIsFixed() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(QString, fixed);
    auto* box = control<QLineEdit>(name);
    QVERIFY(!isMarked(box));

    // selectAll first, so the typed keys replace the box's text instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QVERIFY(isMarked(box));
    QCOMPARE(box->toolTip(), warning);

    box->selectAll();
    QTest::keyClicks(box, fixed);
    QVERIFY(!isMarked(box));
    // Once the text is fixed, the tooltip goes back to starting with the help text.
    QVERIFY(box->toolTip().startsWith(qText(findSetting(name.toStdString())->help)));
  }

  // The calls are read against the links they share: a faster link clears
  // the mark, a busier one brings it back.
  void callsAreMarkedWhileTheyOverfillALink() {
    Scenario scenario;
    // Two calls at the default settings need 204.8 kbit/s, against 128 kbit/s free on each 128k
    // access link, which fits one call, so the tooltip names both links.
    scenario.calls = "2";
    window().setScenario(scenario);
    auto* calls = control<QLineEdit>("calls");
    QVERIFY(isMarked(calls));
    QCOMPARE(calls->toolTip(),
             QStringLiteral("Calls (calls): 2 calls need 204.8 kbit/s on the Local access link "
                            "(128k), more than its free 128 kbit/s of 128 kbit/s at 0 % "
                            "occupancy, which fits 1; 2 calls need 204.8 kbit/s on the Remote "
                            "access link (128k), more than its free 128 kbit/s of 128 kbit/s at 0 "
                            "% occupancy, which fits 1"));
    // Entry 3 of each link list is 512k; with no load on them, both links have room for two calls
    // and the mark clears.
    control<ListBox>("LocalLink")->select(3);   // 512k
    control<ListBox>("RemoteLink")->select(3);  // 512k
    QVERIFY(!isMarked(calls));
    auto* occupancy = control<QLineEdit>("LocalAccOccup");
    occupancy->selectAll();
    // At 80 % occupancy the local link has 512 × 0.2 = 102.4 kbit/s free, below the 204.8 needed,
    // so the mark comes back.
    QTest::keyClicks(occupancy, QStringLiteral("80"));
    QVERIFY(isMarked(calls));
    QVERIFY2(calls->toolTip().contains(QStringLiteral("free 102.4 kbit/s of 512 kbit/s at 80 %")),
             qPrintable(calls->toolTip()));
  }

  // A text set by a scenario is marked as a typed one, and stays so through a run.
  void aScenarioTextIsMarkedToo() {
    Scenario scenario;
    // A link failure interval of 0 draws a warning even though it came from setScenario and was
    // never typed.
    scenario.linkFailureIntervalS = "0";
    window().setScenario(scenario);
    QVERIFY(isMarked(control<QLineEdit>("linkfailinterval")));
    pressRun();
    // The run leaves the marks in place, and the route flap box, left at its default, stays
    // unmarked.
    QVERIFY(isMarked(control<QLineEdit>("linkfailinterval")));
    QVERIFY(!isMarked(control<QLineEdit>("routeflapinterval")));
  }
};

}  // namespace linkwright

QTEST_MAIN(linkwright::SettingMarksTest)
#include "setting_marks_test.moc"
