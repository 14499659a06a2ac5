#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdio>

#include "engine/random_source.h"
#include "window/main_window.h"
#include "window/twips.h"

namespace {

// A hidden option for the project's screenshot script: open the window, run
// once with the opening settings, save the window's picture and quit.
QString screenshotPath(const QStringList& arguments) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--screenshot"));
  if (at < 0 || at + 1 >= arguments.size()) return {};
  return arguments.at(at + 1);
}

}  // namespace

int main(int argc, char* argv[]) {
  // A log that outgrows the file size limit is a file error the window shows,
  // not a signal that ends the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);

  // The one random source of the program: never reseeded, so the same runs
  // after start-up give the same results.
  linkwright::RandomSource random;
  linkwright::MainWindow window(random);
  window.move(linkwright::twipsToPixels(linkwright::MainWindow::kLeftTwips),
              linkwright::twipsToPixels(linkwright::MainWindow::kTopTwips));
  window.show();

  const QString screenshot = screenshotPath(QApplication::arguments());
  if (!screenshot.isEmpty()) {
    QApplication::processEvents();
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QApplication::processEvents();
    if (!window.grab().save(screenshot)) {
      std::fprintf(stderr, "linkwright: cannot write %s\n", qPrintable(screenshot));
      return 1;
    }
    return 0;
  }
  return QApplication::exec();
}
