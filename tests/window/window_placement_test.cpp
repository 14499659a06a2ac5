/*
 * Checks the placement functions against fixed screen rectangles, with no window made.
 * openingGeometry gives the client rectangle the main window opens in. grownForPanel widens a
 * window frame to hold a panel, or gives nothing so the panel floats. floatingPanelRect finds
 * where a floating panel goes, clear of given rectangles, or gives nothing so it docks.
 * QTEST_APPLESS_MAIN suffices because only rectangle arithmetic is tested.
 */
#include <QTest>

#include "window/window_placement.h"

using linkwright::floatingPanelRect;
using linkwright::grownForPanel;
using linkwright::openingGeometry;

// Where the window opens and how it grows for a panel, for given screens:
// the frame always lies inside the available area.
class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives an available area and the client size expected when the same window is placed
  // there.
  void openingFitsTheScreen_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    // The form's window wants 968x774 at (32, 73); frames add 16x40.
    QTest::newRow("1600x1000") << QRect(0, 0, 1600, 1000) << QSize(968, 774);
    // Height 668 less the 40 of frame leaves 628; width 968 fits within 1024 less 16.
    QTest::newRow("1024x700, a panel below") << QRect(0, 0, 1024, 668) << QSize(968, 628);
    // Width 800 - 16 = 784 and height 500 - 40 = 460, so both sides shrink.
    QTest::newRow("1600x1000 at scale 2") << QRect(0, 0, 800, 500) << QSize(784, 460);
    // Height 700 - 40 = 660 on a screen that starts at x 1600.
    QTest::newRow("second screen") << QRect(1600, 0, 1024, 700) << QSize(968, 660);
  }
  void openingFitsTheScreen() {
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    const QSize frame(16, 40);
    const QRect client = openingGeometry(QSize(968, 774), QPoint(32, 73), available, frame);
    QCOMPARE(client.size(), size);
    // Rebuilds the outer frame around the client: half the frame width on the left, right and
    // bottom, the rest of the frame height on top. With 16x40, that is 8 on each side and below
    // and 32 above.
    const QRect outer = client.adjusted(-frame.width() / 2, -(frame.height() - frame.width() / 2),
                                        frame.width() / 2, frame.width() / 2);
    QVERIFY2(available.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(outer.x())
                                                       .arg(outer.y())
                                                       .arg(outer.width())
                                                       .arg(outer.height())));
  }

  void aPanelGrowsTheWindowOrFloats_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<int>("extra");
    QTest::addColumn<QRect>("grown");  // null: the panel floats
    const QRect screen(0, 0, 1600, 1000);
    // 32 + 1484 = 1516, inside 1600, so the frame keeps its place and only widens.
    QTest::newRow("room on the right")
        << QRect(32, 40, 984, 814) << 500 << QRect(32, 40, 1484, 814);
    // 400 + 984 + 600 would pass 1600, so the frame moves to x 16 and grows to 1584, ending at
    // 1600.
    QTest::newRow("moved left to fit")
        << QRect(400, 40, 984, 814) << 600 << QRect(16, 40, 1584, 814);
    // 984 + 700 = 1684 is wider than the 1600 screen, so no frame fits and the panel floats.
    QTest::newRow("too narrow") << QRect(0, 0, 984, 814) << 700 << QRect();
  }
  void aPanelGrowsTheWindowOrFloats() {
    QFETCH(QRect, frame);
    QFETCH(int, extra);
    QFETCH(QRect, grown);
    // value_or(QRect()) turns "no room" into the null rectangle the data rows use.
    const std::optional<QRect> result = grownForPanel(frame, extra, QRect(0, 0, 1600, 1000));
    QCOMPARE(result.value_or(QRect()), grown);
  }

  // A floating panel wants 520x700 (500x800 on the large screen) and needs
  // 300x200; it keeps clear of the Run button and the results.
  void aFloatingPanelKeepsClearOfTheResults_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("keepClear");
    QTest::addColumn<QRect>("taken");  // another floating panel, or null
    QTest::addColumn<QRect>("place");  // null: the panel docks
    const QRect large(0, 0, 1600, 1000);
    const QRect small(0, 0, 1024, 700);
    const QRect results(577, 170, 330, 450);
    // Placed at the screen's right edge, x = 1600 - 500 = 1100, clear of the keep-clear area that
    // ends at x 900.
    QTest::newRow("room on the right, at the screen's edge")
        << large << QSize(500, 800) << QRect(500, 100, 400, 500) << QRect()
        << QRect(1100, 0, 500, 800);
    QTest::newRow("1024x700: left of the Run button")
        << small << QSize(520, 700) << results << QRect() << QRect(0, 0, 520, 700);
    QTest::newRow("below, when that is the most room")
        << small << QSize(1024, 700) << QRect(0, 0, 1024, 300) << QRect()
        << QRect(0, 300, 1024, 400);
    // With the only band that fits taken, the result is empty and the panel docks.
    QTest::newRow("the only room taken by another panel")
        << small << QSize(520, 700) << results << QRect(0, 0, 520, 700) << QRect();
    QTest::newRow("no band holds the panel") << QRect(0, 0, 800, 500) << QSize(520, 700)
                                             << QRect(100, 50, 600, 400) << QRect() << QRect();
    // With nothing to keep clear, the panel goes to the right edge, x = 1024 - 500 = 524, its
    // height cut to the 700 available.
    QTest::newRow("nothing to keep clear")
        << small << QSize(500, 800) << QRect() << QRect() << QRect(524, 0, 500, 700);
    // With the right taken from x 600, the panel goes to the left edge instead.
    QTest::newRow("nothing to keep clear, the right taken")
        << small << QSize(500, 800) << QRect() << QRect(600, 0, 424, 700) << QRect(0, 0, 500, 700);
    QTest::newRow("nothing to keep clear, the right taken")
        << small << QSize(500, 800) << QRect() << QRect(600, 0, 424, 700) << QRect(0, 0, 500, 700);
    // The same as the 1024x700 row, shifted by 1600 with its keep-clear area.
    QTest::newRow("second screen")
        << QRect(1600, 0, 1024, 700) << QSize(520, 700) << results.translated(1600, 0) << QRect()
        << QRect(1600, 0, 520, 700);
  }
  void aFloatingPanelKeepsClearOfTheResults() {
    QFETCH(QRect, available);
    QFETCH(QSize, wanted);
    QFETCH(QRect, keepClear);
    QFETCH(QRect, taken);
    QFETCH(QRect, place);
    std::vector<QRect> others;
    // Only a non-null taken rectangle is passed as another panel.
    if (!taken.isNull()) others.push_back(taken);
    const std::optional<QRect> result =
        floatingPanelRect(wanted, QSize(300, 200), available, keepClear, others);
    QCOMPARE(result.value_or(QRect()), place);
    // Whatever the row expects, a place that is found must lie inside the area and not touch
    // keepClear.
    if (result) {
      QVERIFY(available.contains(*result));
      QVERIFY(!result->intersects(keepClear));
    }
  }
};

QTEST_APPLESS_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
