// The wall time of a study in the window's Study panel, from Run study to the
// last row shown, to set beside `time linkwright-cli --sweep ...` of the
// same study. On the offscreen platform unless another is set.
// usage: window_study_timing SETTING VALUES RUNS SEED
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <cstdio>

#include "engine/random_source.h"
#include "window/main_window.h"
#include "window/study_panel.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: window_study_timing SETTING VALUES RUNS SEED\n");
    return 2;
  }
  // The window's kept layout and files stay as they are.
  QStandardPaths::setTestModeEnabled(true);
  linkwright::RandomSource random;
  linkwright::MainWindow window(random);
  window.show();
  window.findChild<QDockWidget*>(QStringLiteral("studyDock"))->show();
  linkwright::StudyPanel& panel = window.studyPanel();
  auto* setting = panel.findChild<QComboBox*>(QStringLiteral("studyFirstSetting"));
  setting->setCurrentIndex(setting->findData(QString::fromLocal8Bit(argv[1])));
  if (setting->currentIndex() < 0) {
    std::fprintf(stderr, "window_study_timing: no setting %s\n", argv[1]);
    return 2;
  }
  panel.findChild<QLineEdit*>(QStringLiteral("studyFirstValues"))
      ->setText(QString::fromLocal8Bit(argv[2]));
  panel.findChild<QSpinBox*>(QStringLiteral("studyRuns"))->setValue(std::atoi(argv[3]));
  panel.findChild<QLineEdit*>(QStringLiteral("studySeed"))
      ->setText(QString::fromLocal8Bit(argv[4]));
  QApplication::processEvents();

  QEventLoop loop;
  QObject::connect(&panel, &linkwright::StudyPanel::studyFinished, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  if (!panel.startStudy()) {
    std::fprintf(stderr, "window_study_timing: the study did not start\n");
    return 1;
  }
  loop.exec();
  // What the window still has to show of the last rows.
  QApplication::processEvents();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::printf("%zu rows in %.3f s\n", panel.rows().size(), seconds);
  return 0;
}
