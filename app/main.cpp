#include <QApplication>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "base/partial_files.h"
#include "engine/random_source.h"
#include "window/main_window.h"

namespace {

constexpr const char* kUsage =
    "usage: linkwright [FILE.lwscenario | FILE.json]\n"
    "       linkwright --version\n"
    "Opens the window, with the scenario FILE when one is given.\n";

// The scenario file named on the command line: the first argument that is
// no option.
QString scenarioArgument(const QStringList& arguments) {
  for (qsizetype at = 1; at < arguments.size(); ++at) {
    if (!arguments.at(at).startsWith(QLatin1Char('-'))) return arguments.at(at);
  }
  return {};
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

  return QApplication::exec();
}
