/*
 * Draws study and search figures with Qt Charts and writes each requested file. Both entry points
 * hold a QApplication for the call, turn their results into chart data with the request's context,
 * then hand it to save, which applies any --plot-title, builds the chart once and writes it to
 * every file at the requested size.
 */
#include "study_plot.h"

#include <QApplication>
#include <QChart>

#include "chart/study_chart.h"
#include "image_application.h"
#include "standard_output.h"

namespace linkwright {

namespace {

void save(const StudyPlotRequest& request, StudyChartData data) {
  if (request.title) data.title = QString::fromStdString(*request.title);
  const std::unique_ptr<QChart> chart =
      buildStudyChart(data, {studyChartTextPixels(request.heightPixels)});
  for (const std::string& file : request.files) {
    std::string reason;
    // The first file that cannot be written ends the loop with OutputError; files already written
    // stay.
    if (!saveStudyChart(*chart, QString::fromStdString(file), request.widthPixels,
                        request.heightPixels, &reason)) {
      throw OutputError("--plot: cannot write " + file + ": " + reason);
    }
  }
}

StudyChartContext contextOf(const StudyPlotRequest& request) {
  return {request.pathDescription, request.runs,    request.seed,
          request.threshold,       request.caption, request.callLimit};
}

}  // namespace

bool studyPlotAvailable() {
  return true;
}

void saveStudyPlot(const StudyPlotRequest& request, const std::vector<StudyRow>& rows) {
  // A chart is a graphics widget: it needs a QApplication.
  const auto application = startImageApplication<QApplication>();
  // request.figure is dereferenced, so a sweep's request must name its figure.
  save(request, studyChartData(rows, request.axes, *request.figure, contextOf(request)));
}

void saveSearchPlot(const StudyPlotRequest& request, const SearchResult& result,
                    const SearchRange& range) {
  const auto application = startImageApplication<QApplication>();
  // The threshold is dereferenced: a search's request must carry its condition.
  save(request, searchChartData(result, range, *request.threshold, contextOf(request)));
}

}  // namespace linkwright
