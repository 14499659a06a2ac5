#include <QLineEdit>
#include <QTest>

#include "scenario/setting_registry.h"
#include "window/list_box.h"
#include "window_fixture.h"

namespace linkwright {
namespace {

QString qText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isMarked(QLineEdit* box) {
  return box->property("warned").toBool() && !box->styleSheet().isEmpty();
}

}  // namespace

class SettingMarksTest : public QObject, linkwright::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() { open(); }
  void cleanup() { close(); }

  void everySettingControlHasItsHelpAsTooltip() {
    for (const SettingInfo& setting : allSettings()) {
      QCOMPARE(control<QWidget>(qText(setting.name))->toolTip(), qText(setting.help));
    }
  }

  void aWarnedBoxIsMarkedUntilItsTextIsFixed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("fixed");
    QTest::newRow("partly read") << "CoreLossRate"
                                 << "0.5abc"
                                 << "Core loss (CoreLossRate): \"0.5abc\" is read as 0.5"
                                 << "0.5";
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

    box->selectAll();
    QTest::keyClicks(box, typed);
    QVERIFY(isMarked(box));
    QCOMPARE(box->toolTip(), warning);

    box->selectAll();
    QTest::keyClicks(box, fixed);
    QVERIFY(!isMarked(box));
    QCOMPARE(box->toolTip(), qText(findSetting(name.toStdString())->help));
  }

  // A text set by a scenario is marked as a typed one, and stays so through a run.
  void aScenarioTextIsMarkedToo() {
    Scenario scenario;
    scenario.linkFailureIntervalS = "0";
    window().setScenario(scenario);
    QVERIFY(isMarked(control<QLineEdit>("linkfailinterval")));
    pressRun();
    QVERIFY(isMarked(control<QLineEdit>("linkfailinterval")));
    QVERIFY(!isMarked(control<QLineEdit>("routeflapinterval")));
  }
};

}  // namespace linkwright

QTEST_MAIN(linkwright::SettingMarksTest)
#include "setting_marks_test.moc"
