#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "base/partial_files.h"
#include "engine/random_source.h"
#include "window/classic_form.h"
#include "window/delay_budget_panel.h"
#include "window/main_window.h"
#include "window/plot_view.h"
#include "window/study_panel.h"

namespace {

constexpr const char* kUsage =
    "usage: linkwright [FILE.lwscenario | FILE.json]\n"
    "       linkwright --version\n"
    "Opens the window, with the scenario FILE when one is given.\n";

// Hidden options for the project's screenshot script: open the window, run
// once with the opening settings, save a picture and quit.
QString optionValue(const QStringList& arguments, const QString& option) {
  const qsizetype at = arguments.indexOf(option);
  if (at < 0 || at + 1 >= arguments.size()) return {};
  return arguments.at(at + 1);
}

// The scenario file named on the command line: the first argument that is
// no option nor an option's value.
QString scenarioArgument(const QStringList& arguments) {
  for (qsizetype at = 1; at < arguments.size(); ++at) {
    const QString& argument = arguments.at(at);
    if (argument.startsWith(QStringLiteral("--screenshot"))) {
      ++at;
      continue;
    }
    if (!argument.startsWith(QLatin1Char('-'))) return argument;
  }
  return {};
}

bool save(const QPixmap& picture, const QString& path) {
  if (picture.save(path)) return true;
  std::fprintf(stderr, "linkwright: cannot write %s\n", qPrintable(path));
  return false;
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
  // Answered before Qt starts, so they need no display.
  for (int at = 1; at < argc; ++at) {
    const std::string_view argument = argv[at];
    if (argument == "--version") {
      std::fputs("linkwright " LINKWRIGHT_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
  }
  // A log that outgrows the file size limit is a file error the window shows,
  // not a signal that ends the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // A session ended by a signal leaves no half-written log or export.
  linkwright::removePartialFilesOnInterrupt();
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Linkwright"));
  QApplication::setApplicationName(QStringLiteral("linkwright"));
  // The installed desktop entry and icon, by the id they are installed under.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.linkwright.Linkwright"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.linkwright.Linkwright")));

  // The one random source of the program: the same runs after start-up give
  // the same results, until the user restarts the sequence.
  linkwright::RandomSource random;
  // It opens where it was left, or sized to the screen.
  linkwright::MainWindow window(random);
  window.show();

  const QStringList arguments = QApplication::arguments();
  if (const QString file = scenarioArgument(arguments); !file.isEmpty()) {
    window.openScenario(file);
  }

  const QString screenshot = optionValue(arguments, QStringLiteral("--screenshot"));
  const QString plotShot = optionValue(arguments, QStringLiteral("--screenshot-plot-view"));
  const QString budgetShot = optionValue(arguments, QStringLiteral("--screenshot-delay-budget"));
  const QString studyShot = optionValue(arguments, QStringLiteral("--screenshot-study"));
  const QString windowShot = optionValue(arguments, QStringLiteral("--screenshot-window"));
  if (!screenshot.isEmpty() || !plotShot.isEmpty() || !budgetShot.isEmpty() ||
      !studyShot.isEmpty() || !windowShot.isEmpty()) {
    // As at a first start, whatever layout was kept.
    window.fitToScreen();
    QApplication::processEvents();
    window.form().run();
    QApplication::processEvents();
    if (!screenshot.isEmpty() && !save(window.grab(), screenshot)) return 1;
    if (!windowShot.isEmpty()) {
      // The whole screen's room, with the plot view and the Study panel
      // docked beside the form.
      if (!runScreenshotStudy(window)) return 1;
      window.setGeometry(window.screen()->availableGeometry());
      for (const char* name : {"plotView", "studyDock"}) {
        auto* dock = window.findChild<QDockWidget*>(QString::fromLatin1(name));
        dock->setFloating(false);
        dock->show();
      }
      window.resizeDocks({window.findChild<QDockWidget*>(QStringLiteral("plotView")),
                          window.findChild<QDockWidget*>(QStringLiteral("studyDock"))},
                         {520, 480}, Qt::Vertical);
      QApplication::processEvents();
      if (!save(window.grab(), windowShot)) return 1;
      for (const char* name : {"plotView", "studyDock"}) {
        window.findChild<QDockWidget*>(QString::fromLatin1(name))->hide();
      }
      QApplication::processEvents();
    }
    if (!plotShot.isEmpty()) {
      auto* dock = window.findChild<QDockWidget*>(QStringLiteral("plotView"));
      dock->setFloating(true);
      dock->show();
      dock->resize(900, 640);
      QApplication::processEvents();
      if (!save(dock->grab(), plotShot)) return 1;
      dock->hide();
    }
    if (!budgetShot.isEmpty()) {
      window.form().showDelayBudget();
      QWidget& panel = window.form().delayBudget();
      QApplication::processEvents();
      if (!save(panel.grab(), budgetShot)) return 1;
      panel.hide();
    }
    if (!studyShot.isEmpty() && !saveStudyScreenshot(window, studyShot)) return 1;
    return 0;
  }
  return QApplication::exec();
}
