#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/random_source.h"
#include "run/figure_catalogue.h"
#include "window/classic_form.h"
#include "window/main_window.h"

using linkwright::MainWindow;

// The window on screens of a given size, side by side on the offscreen
// platform: 1024x700, 1366x768, 1600x1000, and 1600x1000 at scale factor 2.
class ScreenRoomTest : public QObject {
  Q_OBJECT

 private:
  QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
      if (screen->name() == name) return screen;
    }
    return nullptr;
  }

  // The Run button and the result fields.
  static std::vector<QWidget*> runAndResults(MainWindow& window) {
    std::vector<QWidget*> kept{window.form().findChild<QPushButton*>(QStringLiteral("Command1"))};
    for (const linkwright::FigureInfo& info : linkwright::fieldFigures()) {
      kept.push_back(window.form().findChild<QLineEdit*>(QString::fromLatin1(info.key)));
    }
    return kept;
  }

  // The part of `widget` that shows in the form's scroll area, on screen.
  static QRect onScreen(MainWindow& window, QWidget* widget) {
    auto* viewport = window.findChild<QScrollArea*>(QStringLiteral("formScroll"))->viewport();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())
        .intersected(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()));
  }

  // Whether `widget` lies whole inside the visible part of the form's
  // scroll area.
  static bool shown(MainWindow& window, QWidget* widget) {
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("formScroll"));
    const QRect at(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
    return scroll->viewport()->rect().contains(at);
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("LinkwrightTest"));
    QCoreApplication::setApplicationName(QStringLiteral("screen_room_test"));
  }

  void init() { QSettings().clear(); }

  void panelsNeverCrushTheForm_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("wholeForm");  // the screen holds the form unscrolled
    QTest::addColumn<QSize>("logical");   // the screen in device-independent pixels
    QTest::newRow("1024x700") << "small" << false << QSize(1024, 700);
    QTest::newRow("1366x768") << "medium" << false << QSize(1366, 768);
    QTest::newRow("1600x1000") << "large" << true << QSize(1600, 1000);
    QTest::newRow("1600x1000 at scale 2") << "scaled" << false << QSize(800, 500);
  }
  void panelsNeverCrushTheForm() {
    QFETCH(QString, screen);
    QFETCH(bool, wholeForm);
    QFETCH(QSize, logical);
    QScreen* on = screenNamed(screen);
    QVERIFY(on != nullptr);
    QCOMPARE(on->availableGeometry().size(), logical);
    linkwright::RandomSource random;
    MainWindow window(random);
    window.setScreen(on);
    window.fitToScreen();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = on->availableGeometry();
    QVERIFY2(available.contains(window.geometry()),
             qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));

    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("formScroll"));
    // Each panel alone, then all open at once.
    const QList<QStringList> openings{{QStringLiteral("plotView")},
                                      {QStringLiteral("studyDock")},
                                      {QStringLiteral("capturesDock")},
                                      {QStringLiteral("plotView"), QStringLiteral("studyDock"),
                                       QStringLiteral("capturesDock")}};
    for (const QStringList& opening : openings) {
      std::vector<QDockWidget*> open;
      for (const QString& panel : opening) {
        auto* dock = window.findChild<QDockWidget*>(panel);
        dock->toggleViewAction()->trigger();
        QTest::qWait(50);
        QVERIFY(dock->isVisible());
        open.push_back(dock);
      }
      const QString what = opening.join(QLatin1Char('+'));
      for (QDockWidget* dock : open) {
        const QString panel = dock->objectName();
        // Never past the screen's work area, whatever the panel asks for.
        QVERIFY2(
            available.contains(window.frameGeometry()) || available.contains(window.geometry()),
            qPrintable(QStringLiteral("%1: %2x%3 at %4,%5")
                           .arg(what)
                           .arg(window.width())
                           .arg(window.height())
                           .arg(window.x())
                           .arg(window.y())));
        if (dock->isFloating()) {
          QVERIFY2(available.contains(dock->frameGeometry()), qPrintable(what));
          // Clear of the Run button and every result field that shows.
          for (QWidget* kept : runAndResults(window)) {
            QVERIFY2(!dock->frameGeometry().intersects(onScreen(window, kept)),
                     qPrintable(what + QLatin1Char(' ') + panel + QStringLiteral(" over ") +
                                kept->objectName()));
          }
          for (QDockWidget* other : open) {
            QVERIFY2(other == dock || !other->isFloating() ||
                         !other->frameGeometry().intersects(dock->frameGeometry()),
                     qPrintable(what));
          }
        }
        // The form is never squeezed: no horizontal scroll where the screen
        // is wide enough for it.
        if (wholeForm) {
          QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), qPrintable(what));
          for (QWidget* kept : runAndResults(window)) {
            QVERIFY2(shown(window, kept), qPrintable(what + QLatin1Char(' ') + kept->objectName()));
          }
          QVERIFY2(available.contains(window.geometry()), qPrintable(what));
        } else {
          // No room beside the form: the panel floats and the form keeps
          // the window; with no room left to float in, it docks and the form
          // scrolls within the screen.
          QVERIFY2(dock->isFloating() || window.width() <= available.width(), qPrintable(what));
          const bool docked = std::any_of(open.begin(), open.end(),
                                          [](QDockWidget* d) { return !d->isFloating(); });
          QVERIFY2(docked || scroll->viewport()->width() >=
                                 std::min(window.form().width(), available.width() - 40),
                   qPrintable(what));
        }
      }
      for (QDockWidget* dock : open) dock->toggleViewAction()->trigger();
      QTest::qWait(20);
    }
  }

  // Maximised stays maximised, and the same size, while panels open and
  // close, on every screen; on the large one the panels dock.
  void maximisedSurvivesPanels_data() {
    QTest::addColumn<QString>("screen");
    QTest::newRow("1024x700") << "small";
    QTest::newRow("1366x768") << "medium";
    QTest::newRow("1600x1000") << "large";
    QTest::newRow("1600x1000 at scale 2") << "scaled";
  }
  void maximisedSurvivesPanels() {
    QFETCH(QString, screen);
    linkwright::RandomSource random;
    MainWindow window(random);
    window.setScreen(screenNamed(screen));
    window.fitToScreen();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    QTest::qWait(50);
    const QRect maximised = window.geometry();
    for (const char* panel : {"plotView", "studyDock", "capturesDock", "plotView"}) {
      auto* dock = window.findChild<QDockWidget*>(QString::fromLatin1(panel));
      for (int step = 0; step < 2; ++step) {
        dock->toggleViewAction()->trigger();
        QTest::qWait(50);
        QVERIFY2(window.isMaximized(), panel);
        QCOMPARE(window.geometry(), maximised);
        // A panel the maximised window has no room for floats clear of
        // the Run button and the results.
        if (dock->isFloating() && dock->isVisible()) {
          for (QWidget* kept : runAndResults(window)) {
            QVERIFY2(!dock->frameGeometry().intersects(onScreen(window, kept)), panel);
          }
        }
        // The Captures list keeps every column whole, so it is wider than
        // the room beside the form even on the large screen.
        if (screen == QStringLiteral("large") && qstrcmp(panel, "capturesDock") != 0)
          QVERIFY2(!dock->isFloating(), panel);
      }
    }
  }

  // Maximised, the room beyond the form goes to the panels.
  void maximisedGivesTheRoomToThePanels() {
    linkwright::RandomSource random;
    MainWindow window(random);
    window.setScreen(screenNamed(QStringLiteral("large")));
    window.fitToScreen();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* dock = window.findChild<QDockWidget*>(QStringLiteral("plotView"));
    dock->toggleViewAction()->trigger();
    window.showMaximized();
    QTest::qWait(100);
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("formScroll"));
    QVERIFY(scroll->width() <= window.form().width() + 2 * scroll->frameWidth());
    QVERIFY2(dock->width() >= window.width() - scroll->width() - 20,
             qPrintable(QString::number(dock->width())));
  }
};

// Four screens side by side; the offscreen platform reads them from a file.
int main(int argc, char* argv[]) {
  QTemporaryDir directory;
  const QString config = directory.filePath(QStringLiteral("screens.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(R"({"screens": [
    {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 700, "logicalDpi": 96},
    {"name": "large", "x": 1024, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96},
    {"name": "scaled", "x": 2624, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96},
    {"name": "medium", "x": 4224, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96}
  ]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  // The platform takes no scale of its own: Qt's per-screen factor gives it.
  qputenv("QT_SCREEN_SCALE_FACTORS", "small=1;large=1;scaled=2;medium=1");
  QApplication application(argc, argv);
  ScreenRoomTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "screen_room_test.moc"
