#include <QTest>

#include "window/window_placement.h"

using linkwright::grownForPanel;
using linkwright::openingGeometry;

// Where the window opens and how it grows for a panel, for given screens:
// the frame always lies inside the available area.
class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void openingFitsTheScreen_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    // The form's window wants 968x774 at (32, 73); frames add 16x40.
    QTest::newRow("1600x1000") << QRect(0, 0, 1600, 1000) << QSize(968, 774);
    QTest::newRow("1024x700, a panel below") << QRect(0, 0, 1024, 668) << QSize(968, 628);
    QTest::newRow("1600x1000 at scale 2") << QRect(0, 0, 800, 500) << QSize(784, 460);
    QTest::newRow("second screen") << QRect(1600, 0, 1024, 700) << QSize(968, 660);
  }
  void openingFitsTheScreen() {
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    const QSize frame(16, 40);
    const QRect client = openingGeometry(QSize(968, 774), QPoint(32, 73), available, frame);
    QCOMPARE(client.size(), size);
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
    QTest::newRow("room on the right")
        << QRect(32, 40, 984, 814) << 500 << QRect(32, 40, 1484, 814);
    QTest::newRow("moved left to fit")
        << QRect(400, 40, 984, 814) << 600 << QRect(16, 40, 1584, 814);
    QTest::newRow("too narrow") << QRect(0, 0, 984, 814) << 700 << QRect();
  }
  void aPanelGrowsTheWindowOrFloats() {
    QFETCH(QRect, frame);
    QFETCH(int, extra);
    QFETCH(QRect, grown);
    const std::optional<QRect> result = grownForPanel(frame, extra, QRect(0, 0, 1600, 1000));
    QCOMPARE(result.value_or(QRect()), grown);
  }
};

QTEST_APPLESS_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
