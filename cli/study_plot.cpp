#include "study_plot.h"

#include <QApplication>
#include <QChart>
#include <cstdio>
#include <cstdlib>

#include "chart/study_chart.h"
#include "standard_output.h"

namespace linkwright {

namespace {

// Qt keeps references to these for the application's lifetime.
int qtArgc = 1;
char qtProgramName[] = "linkwright-cli";
char* qtArgv[] = {qtProgramName, nullptr};

// Only Qt's errors reach standard error; a fatal one ends with status 1.
void reportQtErrors(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtCriticalMsg && type != QtFatalMsg) return;
  std::fprintf(stderr, "linkwright-cli: %s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::_Exit(1);
}

// Large enough to read in a report at full page width.
constexpr int kWidthPixels = 1500;
constexpr int kHeightPixels = 1000;

}  // namespace

bool studyPlotAvailable() {
  return true;
}

void saveStudyPlot(const StudyPlotRequest& request, const std::vector<StudyRow>& rows) {
  // A chart is a graphics widget: it needs a QApplication, on a platform
  // that needs no display unless the caller names one.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qInstallMessageHandler(reportQtErrors);
  QApplication application(qtArgc, qtArgv);
  const StudyChartData data =
      studyChartData(rows, request.axes, *request.figure, request.pathDescription, request.runs,
                     request.threshold);
  const std::unique_ptr<QChart> chart = buildStudyChart(data);
  if (!saveStudyChart(*chart, QString::fromStdString(request.file), kWidthPixels, kHeightPixels)) {
    throw OutputError("--plot: " + request.file + " could not be written");
  }
}

}  // namespace linkwright
