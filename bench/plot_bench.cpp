// --plot against the number of points a sweep gives: the chart's data, the
// chart and the SVG file, for 1,000, 4,000 and 100,000 points. Goal: time
// linear in points (100,000 points in well under a minute).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/study_chart.h"
#include "run/figure_catalogue.h"
#include "study/study_axis.h"

namespace linkwright::bench {
namespace {

// One row per axis value, each claiming 10 runs and the same statistics for every figure in the
// catalogue. The mean falls by 0.00001 a point and starts again every 5,000 points: point 4,999
// has mean 4.15001, point 5,000 has 4.2 again; the interval is always the mean plus or minus 0.05.
std::vector<StudyRow> rowsOf(const StudyAxis& axis) {
  std::vector<StudyRow> rows;
  const std::size_t figures = figureCatalogue().size();
  for (std::size_t i = 0; i < axis.values.size(); ++i) {
    StudyRow row;
    row.point = i;
    row.values = {axis.values[i]};
    row.runs = 10;
    SampleStatistics statistics;
    statistics.count = 10;
    statistics.mean = 4.2 - 0.00001 * static_cast<double>(i % 5000);
    statistics.intervalLow = statistics.mean - 0.05;
    statistics.intervalHigh = statistics.mean + 0.05;
    row.statistics.assign(figures, statistics);
    rows.push_back(std::move(row));
  }
  return rows;
}

void BM_PlotPoints(benchmark::State& state) {
  const auto points = state.range(0);
  // Base_Delay from 1 to `points` in steps of 1, so the rows number `points`.
  const std::vector<StudyAxis> axes{
      parseStudyAxis("--sweep", "Base_Delay=1:" + std::to_string(points) + ":1")};
  const std::vector<StudyRow> rows = rowsOf(axes.front());
  const FigureInfo& mos = *findFigure("MOSCQvalue");
  QTemporaryDir directory;
  const QString file = directory.filePath("study.svg");
  for (auto _ : state) {
    const StudyChartData data = studyChartData(rows, axes, mos, {"bench", 10, 1, std::nullopt});
    const std::unique_ptr<QChart> chart = buildStudyChart(data, {studyChartTextPixels(1000)});
    // A failed save marks the benchmark as failed instead of ending the program.
    if (!saveStudyChart(*chart, file, 1500, 1000)) state.SkipWithError("not written");
  }
  // An inverted rate: seconds per point across all iterations.
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations() * points),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// One iteration per size, since the largest takes long.
BENCHMARK(BM_PlotPoints)
    ->ArgName("points")
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace linkwright::bench

int main(int argc, char** argv) {
  // The offscreen platform needs no display; the last argument 0 keeps a platform the caller
  // already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Built before `benchmark::Initialize`, so Qt takes its own options out of `argc` and `argv`
  // first.
  QApplication application(argc, argv);  // a chart is a graphics widget
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
