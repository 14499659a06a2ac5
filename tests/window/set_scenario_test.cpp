/*
 * Checks that a scenario written into the main window with setScenario comes back unchanged from
 * scenario(), comparing both the JSON text from scenarioJson and the values themselves. The shared
 * window fixture gives each slot a fresh window, opened in init and closed in cleanup. The data
 * rows cover list settings picked as entries or typed as free text, text fields with odd contents,
 * zoom values and the paired MTU check boxes. Further slots check that a typed list text leaves no
 * entry selected and that the controls themselves display the values set.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "scenario/catalogue.h"
#include "scenario/scenario.h"
#include "scenario/scenario_file.h"
#include "window/list_box.h"
#include "window_fixture.h"

using linkwright::kAccessLinkTypes;
using linkwright::kCodecs;
using linkwright::kLanTypes;
using linkwright::ListSetting;
using linkwright::Scenario;

// Registers Scenario with Qt's meta-type system so it can be a data column type and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(Scenario)

// Settings put into the window come out of it unchanged.
class SetScenarioTest : public QObject, linkwright::testing::WindowFixture {
  Q_OBJECT

 private:
  // Both sides as the file text, so a failure shows the setting that differs.
  static QString shown(const Scenario& scenario) {
    return QString::fromStdString(linkwright::scenarioJson(scenario));
  }

 private slots:
  void init() { open(); }
  void cleanup() { close(); }

  void opensWithTheDefaultScenario() { QCOMPARE(shown(window().scenario()), shown(Scenario{})); }

  void scenarioComesBackAsItWasSet_data() {
    QTest::addColumn<Scenario>("scenario");

    // These texts survive only if the window keeps them verbatim rather than parsing them:
    // surrounding spaces, a UTF-8 é with quotes, an empty string and a decimal comma.
    Scenario everything;
    everything.localLanType = ListSetting::entry(kLanTypes, 4);
    everything.localLanOccupancyPct = "12.5";
    everything.localLanDuplexMismatch = true;
    everything.localAccessLinkType = ListSetting::entry(kAccessLinkTypes, 10);
    everything.localAccessOccupancyPct = "  7 ";
    everything.localAccessQos = true;
    everything.coreDelayMs = "\xc3\xa9 \"80\"";
    everything.coreJitterMs = "";
    everything.coreLossPct = "3";
    everything.routeFlapIntervalS = "1,5";
    everything.linkFailureIntervalS = "45";
    everything.remoteAccessOccupancyPct = "66";
    everything.remoteAccessQos = true;
    everything.remoteLanOccupancyPct = "21";
    everything.remoteLanDuplexMismatch = true;
    everything.codec = ListSetting::entry(kCodecs, 0);
    everything.zoom = 2;
    QTest::newRow("every setting changed") << everything;

    // Typed list settings: a text that matches no entry, an entry's text in other case that must
    // come back as typed rather than as that entry, and an empty text; zoom 200 is the top of the
    // zoom range.
    Scenario typed;
    typed.localLanType = ListSetting::typed("Token Ring");
    typed.remoteAccessLinkType = ListSetting::typed("t1");  // an entry's text in other case
    typed.jitterBuffer = ListSetting::typed("");
    typed.zoom = 200;
    QTest::newRow("typed list text") << typed;

    // The MTU boxes come in a pair for each side; each pair is flipped alone and then both
    // together, so the local and remote pairs cannot be mixed up unseen.
    Scenario local;
    local.localMtu500 = true;
    local.localMtu1500 = false;
    QTest::newRow("local MTU pair flipped") << local;
    Scenario remote;
    remote.remoteMtu500 = true;
    remote.remoteMtu1500 = false;
    QTest::newRow("remote MTU pair flipped") << remote;
    Scenario both = local;
    both.remoteMtu500 = true;
    both.remoteMtu1500 = false;
    QTest::newRow("both MTU pairs flipped") << both;
  }
  void scenarioComesBackAsItWasSet() {
    QFETCH(Scenario, scenario);
    window().setScenario(scenario);
    QCOMPARE(shown(window().scenario()), shown(scenario));
    QVERIFY(window().scenario() == scenario);
    // And back to the opening values, typed text and all.
    window().setScenario(Scenario{});
    // Setting the default afterwards shows the window drops the previous scenario's values and
    // typed list text instead of keeping them.
    QCOMPARE(shown(window().scenario()), shown(Scenario{}));
  }

  void typedListTextShowsWithNoEntrySelected() {
    Scenario scenario;
    scenario.codec = ListSetting::typed("G.729A");
    window().setScenario(scenario);
    auto* codec = control<linkwright::ListBox>(QStringLiteral("codectype"));
    // A typed text that matches no codec leaves the list with no current entry, while its edit
    // shows the text and the list still holds every codec in kCodecs.
    QVERIFY(!codec->hasEntrySelected());
    QCOMPARE(codec->lineEdit()->text(), QStringLiteral("G.729A"));
    QCOMPARE(codec->count(), static_cast<int>(linkwright::kCodecs.size()));

    // A pick selects an entry again.
    codec->setSetting(ListSetting::entry(kCodecs, 2));
    // setSetting with an entry brings back a selection, here the entry at index 2.
    QVERIFY(codec->hasEntrySelected());
    QCOMPARE(codec->currentIndex(), 2);
  }

  // The controls show the values, not only hand them back.
  void controlsShowTheScenario() {
    Scenario scenario;
    scenario.coreDelayMs = "80";
    scenario.remoteMtu500 = true;
    scenario.remoteMtu1500 = false;
    // 137 lies inside the zoom range of 2 to 200, so the scroll bar takes it without clamping.
    scenario.zoom = 137;
    window().setScenario(scenario);
    QCOMPARE(control<QLineEdit>(QStringLiteral("Base_Delay"))->text(), QStringLiteral("80"));
    // Going by the values just set, Check3 is the remote MTU 500 box and Check4 the remote MTU
    // 1500 box.
    QVERIFY(control<QCheckBox>(QStringLiteral("Check3"))->isChecked());
    QVERIFY(!control<QCheckBox>(QStringLiteral("Check4"))->isChecked());
    QCOMPARE(control<QScrollBar>(QStringLiteral("hscale"))->value(), 137);
    // The pair still flips together after being set.
    QTest::mouseClick(control<QCheckBox>(QStringLiteral("Check4")), Qt::LeftButton);
    // Clicking the unchecked Check4 checks it and unchecks Check3, so the pair stays exclusive
    // after setScenario.
    QVERIFY(!control<QCheckBox>(QStringLiteral("Check3"))->isChecked());
  }
};

QTEST_MAIN(SetScenarioTest)
#include "set_scenario_test.moc"
