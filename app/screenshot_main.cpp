// linkwright-screenshot: the pictures of the window that docs/ shows, made by
// scripts/screenshot.sh under a virtual display. Opens the window as at a
// first start, runs once with the opening settings, saves each picture asked
// for and quits. Not installed.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "engine/random_source.h"
#include "window/classic_form.h"
#include "window/delay_budget_panel.h"
#include "window/main_window.h"
#include "window/plot_view.h"
#include "window/study_panel.h"

namespace {

constexpr const char* kUsage =
    "usage: linkwright-screenshot [--form FILE] [--window FILE] [--plot-view FILE]\n"
    "                             [--delay-budget FILE] [--study FILE] [--screen FILE]\n"
    "Saves pictures of the window after one run with the opening settings:\n"
    "the form, the whole window with its panels docked, the plot view, the\n"
    "delay budget, the Study panel and the whole screen with the plot view\n"
    "opened, each as a PNG file. A window manager's frame is kept.\n";

QString optionValue(const QStringList& arguments, const QString& option) {
  const qsizetype at = arguments.indexOf(option);
  if (at < 0 || at + 1 >= arguments.size()) return {};
  return arguments.at(at + 1);
}

bool save(const QPixmap& picture, const QString& path) {
  if (picture.save(path)) return true;
  std::fprintf(stderr, "linkwright-screenshot: cannot write %s\n", qPrintable(path));
  return false;
}

// Lets the window manager and the window settle: a frame arrives, and a
// resize is laid out, only through the event loop.
void settle() {
  QEventLoop wait;
  QTimer::singleShot(600, &wait, &QEventLoop::quit);
  wait.exec();
}

// The window with the frame its window manager drew, read from the screen;
// without a window manager (no frame), the window alone.
QPixmap framed(QWidget& window) {
  settle();
  const QRect frame = window.frameGeometry();
  if (frame == window.geometry()) return window.grab();
  return window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
}

// MOS-CQ against core loss for both G.711 variants and G.729A, in the Study
// panel.
bool runScreenshotStudy(linkwright::MainWindow& window) {
  linkwright::StudyPanel& panel = window.studyPanel();
  if (!panel.rows().empty()) return true;
  auto* first = panel.findChild<QComboBox*>(QStringLiteral("studyFirstSetting"));
  first->setCurrentIndex(first->findData(QStringLiteral("CoreLossRate")));
  panel.findChild<QLineEdit*>(QStringLiteral("studyFirstValues"))->setText(QStringLiteral("0:8:1"));
  auto* second = panel.findChild<QComboBox*>(QStringLiteral("studySecondSetting"));
  second->setCurrentIndex(second->findData(QStringLiteral("codectype")));
  panel.findChild<QSpinBox*>(QStringLiteral("studyRuns"))->setValue(5);
  QEventLoop wait;
  QObject::connect(&panel, &linkwright::StudyPanel::studyFinished, &wait, &QEventLoop::quit);
  if (!panel.startStudy()) return false;
  wait.exec();
  return true;
}

// The whole screen's room, with the plot view and the Study panel docked
// beside the form.
bool saveWindowScreenshot(linkwright::MainWindow& window, const QString& path) {
  if (!runScreenshotStudy(window)) return false;
  window.showMaximized();
  settle();
  for (const char* name : {"plotView", "studyDock"}) {
    auto* dock = window.findChild<QDockWidget*>(QString::fromLatin1(name));
    dock->show();
    // Docked, whatever room the window had when the panel came up.
    dock->setFloating(false);
  }
  settle();
  window.resizeDocks({window.findChild<QDockWidget*>(QStringLiteral("plotView")),
                      window.findChild<QDockWidget*>(QStringLiteral("studyDock"))},
                     {520, 480}, Qt::Vertical);
  QApplication::processEvents();
  if (!save(framed(window), path)) return false;
  for (const char* name : {"plotView", "studyDock"}) {
    window.findChild<QDockWidget*>(QString::fromLatin1(name))->hide();
  }
  window.showNormal();
  QApplication::processEvents();
  return true;
}

// The whole of a small screen: the window as it opens there, and the plot
// view opened from the View menu, placed where the window puts it.
bool saveScreenScreenshot(linkwright::MainWindow& window, const QString& path) {
  auto* dock = window.findChild<QDockWidget*>(QStringLiteral("plotView"));
  dock->toggleViewAction()->trigger();
  settle();
  QScreen* screen = window.screen();
  if (!save(screen->grabWindow(0), path)) return false;
  dock->toggleViewAction()->trigger();
  return true;
}

bool savePlotViewScreenshot(linkwright::MainWindow& window, const QString& path) {
  auto* dock = window.findChild<QDockWidget*>(QStringLiteral("plotView"));
  dock->setFloating(true);
  dock->show();
  dock->resize(900, 640);
  QApplication::processEvents();
  if (!save(dock->grab(), path)) return false;
  dock->hide();
  return true;
}

bool saveDelayBudgetScreenshot(linkwright::MainWindow& window, const QString& path) {
  window.form().showDelayBudget();
  QWidget& panel = window.form().delayBudget();
  QApplication::processEvents();
  if (!save(panel.grab(), path)) return false;
  panel.hide();
  return true;
}

// The Study panel floating at a size that shows chart and table.
bool saveStudyScreenshot(linkwright::MainWindow& window, const QString& path) {
  if (!runScreenshotStudy(window)) return false;
  auto* dock = window.findChild<QDockWidget*>(QStringLiteral("studyDock"));
  dock->setFloating(true);
  dock->show();
  dock->resize(1000, 900);
  QApplication::processEvents();
  return save(dock->grab(), path);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Its own settings, so that no layout a user kept changes the pictures.
  QApplication::setOrganizationName(QStringLiteral("Linkwright"));
  QApplication::setApplicationName(QStringLiteral("linkwright-screenshot"));
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() < 2 || arguments.contains(QStringLiteral("--help"))) {
    std::fputs(kUsage, arguments.size() < 2 ? stderr : stdout);
    return arguments.size() < 2 ? 2 : 0;
  }
  const QString formShot = optionValue(arguments, QStringLiteral("--form"));
  const QString windowShot = optionValue(arguments, QStringLiteral("--window"));
  const QString plotShot = optionValue(arguments, QStringLiteral("--plot-view"));
  const QString budgetShot = optionValue(arguments, QStringLiteral("--delay-budget"));
  const QString studyShot = optionValue(arguments, QStringLiteral("--study"));
  const QString screenShot = optionValue(arguments, QStringLiteral("--screen"));

  linkwright::RandomSource random;
  linkwright::MainWindow window(random);
  window.show();
  // As at a first start, whatever layout was kept.
  window.fitToScreen();
  QApplication::processEvents();
  window.form().run();
  QApplication::processEvents();
  if (!formShot.isEmpty() && !save(framed(window), formShot)) return 1;
  if (!screenShot.isEmpty() && !saveScreenScreenshot(window, screenShot)) return 1;
  if (!windowShot.isEmpty() && !saveWindowScreenshot(window, windowShot)) return 1;
  if (!plotShot.isEmpty() && !savePlotViewScreenshot(window, plotShot)) return 1;
  if (!budgetShot.isEmpty() && !saveDelayBudgetScreenshot(window, budgetShot)) return 1;
  if (!studyShot.isEmpty() && !saveStudyScreenshot(window, studyShot)) return 1;
  return 0;
}
