#include "study_plot.h"

#include <QApplication>
#include <QChart>
#include <cstdio>
#include <cstdlib>

#include "chart/study_chart.h"
#include "image_application.h"
#include "standard_output.h"

namespace linkwright {

namespace {

// Large enough to read in a report at full page width.
constexpr int kWidthPixels = 1500;
constexpr int kHeightPixels = 1000;

}  // namespace

bool studyPlotAvailable() {
  return true;
}

void saveStudyPlot(const StudyPlotRequest& request, const std::vector<StudyRow>& rows) {
  // A chart is a graphics widget: it needs a QApplication.
  const auto application = startImageApplication<QApplication>();
  const StudyChartData data =
      studyChartData(rows, request.axes, *request.figure, request.pathDescription, request.runs,
                     request.threshold);
  const std::unique_ptr<QChart> chart = buildStudyChart(data);
  std::string reason;
  if (!saveStudyChart(*chart, QString::fromStdString(request.file), kWidthPixels, kHeightPixels,
                      &reason)) {
    throw OutputError("--plot: cannot write " + request.file + ": " + reason);
  }
}

}  // namespace linkwright
