/*
 * Qt Test suite for the main form, run on a window that the fixture's open() builds before each
 * test and close() tears down after, so every test function and every data row starts from the
 * opening values. It checks those values, that the Scenario read back from the window takes each
 * setting from its own control, the pixel layout and fixed size, fonts, swatch colours and
 * picture, the separate window of extra settings, and the paired MTU check boxes. Controls are
 * fetched by object name through the fixture's control<T>(). Data-driven tests pair a _data
 * method, which declares columns and rows, with a body that QFETCHes the same names and types in
 * the same order.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "run/figure_catalogue.h"
#include "scenario/scenario.h"
#include "window/canvas_view.h"
#include "window/list_box.h"
#include "window_fixture.h"

using linkwright::Scenario;

// The window as it opens, its layout and the MTU pairs.
class ClassicFormTest : public QObject, linkwright::testing::WindowFixture {
  Q_OBJECT

 private:
  // A control's rectangle in the window's client area, in pixels.
  QRect placeOf(const QString& name) {
    // mapTo walks the parent chain, so a control nested in a group box is placed relative to the
    // window and not to its group. For example, a control at (8, 160) inside Frame5 at (224, 392)
    // comes out at (232, 552).
    auto* widget = control<QWidget>(name);
    return QRect(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
  }

 private slots:
  // Qt Test calls init before and cleanup after every test function and every data row. Tests such
  // as the MTU pairs depend on the fresh opening state this gives.
  void init() { open(); }
  void cleanup() { close(); }

  void opensWithItsCaptionAndName() {
    // Both the caption and the object name must match exactly, character for character.
    QCOMPARE(window().windowTitle(), QStringLiteral("Ostrelle - Linkwright V1.2 (October 2004)"));
    QCOMPARE(window().objectName(), QStringLiteral("mainscreen"));
  }

  // Each row gives a list's object name, its opening text and its opening index. Checking both
  // catches a reordered list whose text still happens to match.
  void listsOpenWithTheirEntries_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("LocalLan") << "LocalLan"
                              << "1000BaseX" << 0;
    QTest::newRow("RemoteLAN") << "RemoteLAN"
                               << "1000BaseX" << 0;
    QTest::newRow("LocalLink") << "LocalLink"
                               << "128k" << 0;
    QTest::newRow("RemoteLink") << "RemoteLink"
                                << "128k" << 0;
    QTest::newRow("codectype") << "codectype"
                               << "G.711PLC" << 1;
    QTest::newRow("jitterbuff") << "jitterbuff"
                                << "40mS" << 2;
    QTest::newRow("routeflap") << "routeflap"
                               << "None" << 0;
    QTest::newRow("linkfail") << "linkfail"
                              << "None" << 0;
  }
  void listsOpenWithTheirEntries() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, index);
    auto* list = control<linkwright::ListBox>(name);
    QCOMPARE(list->currentText(), text);
    QCOMPARE(list->currentIndex(), index);
    QVERIFY(list->hasEntrySelected());
    // NoInsert keeps typed text from being added as a new entry, so every list offers only its
    // fixed choices.
    QCOMPARE(list->insertPolicy(), QComboBox::NoInsert);
  }

  void textsChecksAndZoomOpenWithTheirValues() {
    // Pairs of object name and opening text for the plain text boxes.
    const std::pair<const char*, const char*> texts[] = {
        {"LocalLanOccup", "0"},     {"LocalAccOccup", "0"},  {"routeflapinterval", "30"},
        {"linkfailinterval", "30"}, {"Base_Delay", "50"},    {"Jitter", "5"},
        {"CoreLossRate", "0"},      {"RemoteLanOccup", "0"}, {"RemoteAccOccup", "0"},
    };
    for (const auto& [name, text] : texts) {
      QCOMPARE(control<QLineEdit>(QString::fromLatin1(name))->text(), QString::fromLatin1(text));
    }
    // Every result field listed by fieldFigures() opens showing "0".
    for (const linkwright::FigureInfo& info : linkwright::fieldFigures()) {
      const std::string_view name = info.key;
      QCOMPARE(control<QLineEdit>(QString::fromLatin1(name.data()))->text(), QStringLiteral("0"));
    }
    // Only Check2 and Check4 open checked. These are the 1500 boxes of the local and remote MTU
    // pairs, which the MTU test takes as its starting state.
    const std::pair<const char*, bool> checks[] = {
        {"LocalDuplex", false},  {"LocalQoSControl", false},  {"Check1", false}, {"Check2", true},
        {"RemoteDuplex", false}, {"RemoteQoSControl", false}, {"Check3", false}, {"Check4", true},
    };
    for (const auto& [name, checked] : checks) {
      QCOMPARE(control<QCheckBox>(QString::fromLatin1(name))->isChecked(), checked);
    }
    // The zoom bar runs from 2 to 200 in steps of one, whether by arrow or by page, and opens at
    // 50.
    auto* zoom = control<QScrollBar>(QStringLiteral("hscale"));
    QCOMPARE(zoom->orientation(), Qt::Horizontal);
    QCOMPARE(zoom->minimum(), 2);
    QCOMPARE(zoom->maximum(), 200);
    QCOMPARE(zoom->singleStep(), 1);
    QCOMPARE(zoom->pageStep(), 1);
    QCOMPARE(zoom->value(), 50);
  }

  // Every control feeds its own field: distinct values in every control
  // catch a setting read from the wrong one.
  void scenarioReadsEveryControl() {
    // Pointers to members pair each control with the Scenario field it should fill. The same table
    // then drives both setting the controls and checking the result.
    const std::pair<const char*, std::string Scenario::*> texts[] = {
        {"LocalLanOccup", &Scenario::localLanOccupancyPct},
        {"LocalAccOccup", &Scenario::localAccessOccupancyPct},
        {"Base_Delay", &Scenario::coreDelayMs},
        {"Jitter", &Scenario::coreJitterMs},
        {"CoreLossRate", &Scenario::coreLossPct},
        {"routeflapinterval", &Scenario::routeFlapIntervalS},
        {"linkfailinterval", &Scenario::linkFailureIntervalS},
        {"RemoteAccOccup", &Scenario::remoteAccessOccupancyPct},
        {"RemoteLanOccup", &Scenario::remoteLanOccupancyPct},
    };
    for (const auto& [name, field] : texts) {
      // Each box gets "t-" plus its own name, for example "t-Base_Delay". Since every value is
      // unique, a field read from the wrong control shows that control's name in the failure.
      control<QLineEdit>(QString::fromLatin1(name))->setText(QStringLiteral("t-") + name);
    }
    const std::pair<const char*, bool Scenario::*> checks[] = {
        {"LocalDuplex", &Scenario::localLanDuplexMismatch},
        {"LocalQoSControl", &Scenario::localAccessQos},
        {"RemoteDuplex", &Scenario::remoteLanDuplexMismatch},
        {"RemoteQoSControl", &Scenario::remoteAccessQos},
    };
    for (const auto& [name, field] : checks) {
      // All four boxes open unchecked, so setting them true makes each one differ from its
      // default.
      control<QCheckBox>(QString::fromLatin1(name))->setChecked(true);
    }
    struct ListCase {
      const char* name;
      linkwright::ListSetting Scenario::*field;
      std::size_t index;
      const char* text;
    };
    // Every chosen index differs from the list's opening index (codectype 1 to 2, jitterbuff 2 to
    // 0, the rest 0 to a higher entry). A field still holding the opening choice therefore fails.
    const ListCase lists[] = {
        {"LocalLan", &Scenario::localLanType, 1, "100BaseT Switched"},
        {"RemoteLAN", &Scenario::remoteLanType, 3, "10BaseT Hub"},
        {"LocalLink", &Scenario::localAccessLinkType, 5, "ADSL"},
        {"RemoteLink", &Scenario::remoteAccessLinkType, 9, "T3"},
        {"codectype", &Scenario::codec, 2, "G.729A"},
        {"jitterbuff", &Scenario::jitterBuffer, 0, "Disabled"},
        {"routeflap", &Scenario::routeFlapStep, 4, "Auto"},
        {"linkfail", &Scenario::linkFailureDuration, 3, "1500mS"},
    };
    for (const ListCase& list : lists) {
      control<linkwright::ListBox>(QString::fromLatin1(list.name))->select(list.index);
    }
    // A real mouse click goes through the pair's click handling. The local pair flips to 500
    // checked and 1500 unchecked, while the remote pair stays at its opening 1500. The four MTU
    // checks below verify exactly that.
    QTest::mouseClick(control<QCheckBox>(QStringLiteral("Check1")), Qt::LeftButton);
    // 137 lies inside the 2–200 range and differs from the opening 50.
    control<QScrollBar>(QStringLiteral("hscale"))->setValue(137);

    // The Scenario is read only once, after every control has been changed, so each field reflects
    // the final state of the whole form.
    const Scenario scenario = window().scenario();
    for (const auto& [name, field] : texts) {
      QCOMPARE(scenario.*field, std::string("t-") + name);
    }
    for (const auto& [name, field] : checks) {
      QVERIFY2(scenario.*field, name);
    }
    for (const ListCase& list : lists) {
      // Each ListSetting carries both the chosen index and its text. QVERIFY2 names the list in
      // the failure message, because the index alone would not.
      QVERIFY2((scenario.*list.field).selected == list.index, list.name);
      QCOMPARE((scenario.*list.field).text, std::string(list.text));
    }
    QVERIFY(scenario.localMtu500);
    QVERIFY(!scenario.localMtu1500);
    QVERIFY(!scenario.remoteMtu500);
    QVERIFY(scenario.remoteMtu1500);
    QCOMPARE(scenario.zoom, 137);
  }

  void controlsStandWhereTheLayoutPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    // The layout's twips divided by 15.
    QTest::newRow("callquality") << "callquality" << QRect(48, 32, 689, 121);
    QTest::newRow("graph") << "graph" << QRect(48, 184, 689, 145);
    QTest::newRow("Frame5") << "Frame5" << QRect(224, 392, 161, 241);
    QTest::newRow("LocalLan") << "LocalLan" << QRect(56, 376, 145, 21);
    QTest::newRow("Base_Delay") << "Base_Delay" << QRect(232, 552, 49, 19);
    QTest::newRow("RemoteQoSControl") << "RemoteQoSControl" << QRect(408, 552, 105, 33);
    QTest::newRow("Check4") << "Check4" << QRect(408, 608, 129, 17);
    QTest::newRow("jitterbuff") << "jitterbuff" << QRect(584, 544, 81, 21);
    QTest::newRow("hscale") << "hscale" << QRect(272, 360, 113, 17);
    QTest::newRow("Shape2") << "Shape2" << QRect(592, 376, 17, 9);
    QTest::newRow("Command1") << "Command1" << QRect(576, 408, 161, 49);
    QTest::newRow("Command2") << "Command2" << QRect(576, 592, 161, 41);
    QTest::newRow("Picture1") << "Picture1" << QRect(760, 16, 132, 68);
    QTest::newRow("MOSCQvalue") << "MOSCQvalue" << QRect(840, 184, 41, 19);
    QTest::newRow("LossRate") << "LossRate" << QRect(808, 400, 73, 19);
    QTest::newRow("notice") << "notice" << QRect(48, 648, 857, 25);
  }
  void controlsStandWhereTheLayoutPutsThem() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    // placeOf measures in window coordinates. A nested control is therefore checked against its
    // absolute place: Base_Delay at x 232 sits 8 pixels inside Frame5 at x 224.
    QCOMPARE(placeOf(name), pixels);
  }

  // A mistyped coordinate shows as a control sticking out of its group or
  // out of the window.
  void everyControlLiesInsideItsGroupAndTheWindow() {
    // Equal minimum and maximum sizes fix the window at 944 by 694, so it cannot be resized.
    QCOMPARE(window().size(), QSize(944, 694));
    QCOMPARE(window().minimumSize(), window().maximumSize());
    const QRect client = window().rect();
    // A direct child's geometry is already in window coordinates. Top-level children such as the
    // extra settings window are skipped, because their geometry is on the screen and not in the
    // form.
    for (QWidget* child : window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow()) continue;
      QVERIFY2(client.contains(child->geometry()), qPrintable(child->objectName()));
    }
    const auto groups = window().findChildren<QGroupBox*>();
    // findChildren searches recursively by default, so this counts every group box in the form,
    // nested ones included.
    QCOMPARE(groups.size(), 8);
    for (QGroupBox* group : groups) {
      // A child's geometry is relative to its group, so it is tested against the group's own rect
      // starting at (0, 0). An empty group fails as well.
      const auto children = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      QVERIFY(!children.isEmpty());
      for (QWidget* child : children) {
        const QString where = group->objectName() + "/" + child->objectName();
        QVERIFY2(group->rect().contains(child->geometry()), qPrintable(where));
      }
    }
  }

  // Settings without a classic place live in a window of their own, so the
  // form above keeps its size; they read and set as the form's own do.
  void moreSettingsOpenInTheirOwnWindow() {
    // The extra settings window stays a child object of the form even though it is a separate
    // top-level window, which is why findChild can reach it.
    auto* more = window().findChild<QWidget*>(QStringLiteral("moreSettings"));
    QVERIFY(more != nullptr);
    QVERIFY(more->isWindow());
    QVERIFY(!more->isVisible());
    QTest::mouseClick(control<QPushButton>("moreSettingsButton"), Qt::LeftButton);
    QVERIFY(more->isVisible());
    QCOMPARE(placeOf("moreSettingsButton"), QRect(760, 648, 145, 25));
    for (const char* name : {"packetinterval", "packetsize", "voiceheader"}) {
      // window() returns the top-level widget, which proves these lists belong to the extra
      // settings window and not to the form.
      QCOMPARE(control<linkwright::ListBox>(name)->window(), more);
    }
    QCOMPARE(control<linkwright::ListBox>("packetinterval")->currentText(), QStringLiteral("20mS"));
    // Index 3 of packetinterval reads "40mS" and index 1 of packetsize reads "codec's own", as the
    // checks below confirm.
    control<linkwright::ListBox>("packetinterval")->select(3);
    control<linkwright::ListBox>("packetsize")->select(1);
    // The calls sharing the links are a text box of the same window.
    QCOMPARE(control<QLineEdit>("calls")->window(), more);
    QCOMPARE(control<QLineEdit>("calls")->text(), QStringLiteral("1"));
    control<QLineEdit>("calls")->setText(QStringLiteral("8"));
    const Scenario scenario = window().scenario();
    QCOMPARE(scenario.packetInterval.text, std::string("40mS"));
    QCOMPARE(scenario.voicePacketSize.text, std::string("codec's own"));
    QCOMPARE(scenario.calls, std::string("8"));
    // A default-constructed Scenario holds the opening values. setScenario writes them back into
    // the controls of both windows, restoring "20mS" and "1".
    Scenario opening;
    window().setScenario(opening);
    QCOMPARE(control<linkwright::ListBox>("packetinterval")->currentText(), QStringLiteral("20mS"));
    QCOMPARE(control<QLineEdit>("calls")->text(), QStringLiteral("1"));
  }

  // A run at 30 ms packets logs two thirds of the packets of one at 20 ms:
  // the same 41.1 s call.
  void runTakesThePacketIntervalFromItsWindow() {
    // At 20 ms a 41.1 s call gives 41.1 / 0.020 = 2055 packets, and at 30 ms it gives 41.1 / 0.030
    // = 1370. The test compares the difference in log lines, so lines that do not depend on the
    // packet count drop out.
    pressRun();
    const qsizetype classic = lineCount(log());
    // Index 2 is the 30 ms entry. The previous run used the opening 20 ms.
    control<linkwright::ListBox>("packetinterval")->select(2);
    pressRun();
    const qsizetype thirty = lineCount(log());
    QCOMPARE(classic - thirty, qsizetype{2055 - 1370});
  }

  void canvasesHaveTheirTwipSizesInsideTheBorder() {
    // Each canvas is scaled in twips across its inner area. 10275 / 15 = 685 pixels wide and 2115
    // / 15 = 141 pixels high match the delay view's contents rect. That rect is the 689 by 145
    // graph less a 2-pixel border on each side.
    const linkwright::PlotCanvas& delay = window().delayView().canvas();
    const linkwright::PlotCanvas& quality = window().qualityView().canvas();
    QCOMPARE(delay.scaleWidth(), 10275.0f);
    QCOMPARE(delay.scaleHeight(), 2115.0f);
    QCOMPARE(quality.scaleWidth(), 10275.0f);
    QCOMPARE(quality.scaleHeight(), 1755.0f);
    QCOMPARE(window().delayView().contentsRect(), QRect(2, 2, 685, 141));
  }

  // Sizes such as 8.25 and 9.75 points are fractional, so the columns use qreal and the body
  // compares with pointSizeF.
  void fontsOfButtonsTitlesAndZoom_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("Run") << "Command1" << 12.0 << true;
    QTest::newRow("Exit") << "Command2" << 12.0 << true;
    QTest::newRow("delay title") << "graphTitle" << 8.25 << true;
    QTest::newRow("quality title") << "callqualityTitle" << 8.25 << true;
    QTest::newRow("Zoom") << "Zoom" << 9.75 << false;
  }
  void fontsOfButtonsTitlesAndZoom() {
    QFETCH(QString, name);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    const QFont font = control<QWidget>(name)->font();
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.bold(), bold);
  }

  void swatchesShowTheTraceColours() {
    // grab() renders the swatch to an image. Pixel (8, 4) lies near the centre of Shape2's 17 by 9
    // rectangle, away from its edge. The expected colours are pure green for Shape3 and pure red
    // for Shape2.
    QCOMPARE(control<QWidget>(QStringLiteral("Shape3"))->grab().toImage().pixelColor(8, 4),
             QColor(0, 255, 0));
    QCOMPARE(control<QWidget>(QStringLiteral("Shape2"))->grab().toImage().pixelColor(8, 4),
             QColor(255, 0, 0));
  }

  void pictureIsA128By64Image() {
    const QPixmap picture = control<QLabel>(QStringLiteral("Picture1"))->pixmap();
    // deviceIndependentSize divides out the device pixel ratio, so the 128 by 64 check holds on
    // high-density screens too. The label itself is 132 by 68.
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(128, 64));
    // Not a blank: the name is written over a coloured ground.
    const QImage image = picture.toImage();
    // A corner pixel is compared with one lower in the middle. If the two differ, something has
    // been drawn over the ground.
    QVERIFY(image.pixelColor(2, 2) != image.pixelColor(64, 46));
  }

  // Each click on either box of a pair flips the pair; the boxes are never
  // both checked nor both unchecked. With "raised", setting the partner also
  // raises the partner's click handler, as some platforms do.
  void mtuClicksKeepThePairOpposite_data() {
    // The whole set of rows is added twice, once plain and once with the partner-raising
    // connection, and the row name says which. Each row gives the pair's 500 box, its 1500 box,
    // and the boxes to click in order.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("raised");
    for (const bool raised : {false, true}) {
      const char* how = raised ? ", partner raised" : "";
      QTest::addRow("local 500 twice%s", how)
          << "Check1"
          << "Check2" << QStringList{"Check1", "Check1"} << raised;
      QTest::addRow("local 1500 twice%s", how)
          << "Check1"
          << "Check2" << QStringList{"Check2", "Check2"} << raised;
      QTest::addRow("local 1500 then 500%s", how)
          << "Check1"
          << "Check2" << QStringList{"Check2", "Check1"} << raised;
      QTest::addRow("remote 500 twice%s", how)
          << "Check3"
          << "Check4" << QStringList{"Check3", "Check3"} << raised;
      QTest::addRow("remote 1500 twice%s", how)
          << "Check3"
          << "Check4" << QStringList{"Check4", "Check4"} << raised;
      QTest::addRow("remote 500 then 1500%s", how)
          << "Check3"
          << "Check4" << QStringList{"Check3", "Check4"} << raised;
    }
  }
  void mtuClicksKeepThePairOpposite() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, clicks);
    QFETCH(bool, raised);
    auto* mtu500 = control<QCheckBox>(first);
    auto* mtu1500 = control<QCheckBox>(second);
    if (raised) {
      for (QCheckBox* box : {mtu500, mtu1500}) {
        // toggled fires on programmatic setChecked as well as on clicks. Re-emitting clicked on
        // every toggle therefore makes the pair's handler run again when it sets the partner, and
        // the pair must still end up opposite.
        connect(box, &QCheckBox::toggled, box, [box](bool checked) { emit box->clicked(checked); });
      }
    }
    // This starts false because the 1500 box opens checked. Each click, on either box, flips the
    // expectation. For "local 1500 twice", the first click on Check2 gives 500 on and 1500 off,
    // and the second click on the now-unchecked Check2 gives 1500 on again.
    bool expected500 = false;
    for (const QString& name : clicks) {
      QTest::mouseClick(control<QCheckBox>(name), Qt::LeftButton);
      expected500 = !expected500;
      QCOMPARE(mtu500->isChecked(), expected500);
      QCOMPARE(mtu1500->isChecked(), !expected500);
    }
    // The other side's pair is untouched.
    const bool local = first == QStringLiteral("Check1");
    QVERIFY(!control<QCheckBox>(local ? "Check3" : "Check1")->isChecked());
    QVERIFY(control<QCheckBox>(local ? "Check4" : "Check2")->isChecked());
  }

  void exitClosesTheWindow() {
    // Command2 is the Exit button, as the font test's row names show.
    QTest::mouseClick(control<QPushButton>(QStringLiteral("Command2")), Qt::LeftButton);
    QVERIFY(!window().isVisible());
  }
};

// QTEST_MAIN builds the application object and runs the private slots in declaration order. The
// .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ClassicFormTest)
#include "classic_form_test.moc"
