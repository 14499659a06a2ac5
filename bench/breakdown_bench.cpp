// --breakdown over many runs: time and memory against the number of runs at
// the finest zoom (51,375 packets a run). One run is recorded once and taken
// again as every later run, so the figures are the report's own cost. Goal:
// max_rss_MB flat in runs (at most 100 MB at 2,000 runs), time linear.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_scenarios.h"
#include "output/canvas_geometry.h"
#include "output/field_texts.h"
#include "output/null_canvas.h"
#include "output/plot_call_length.h"
#include "report/breakdown_report.h"
#include "run/run_simulation.h"

namespace linkwright::bench {
namespace {

struct RecordedRun {
  RunSummary summary;
  DelayBudgetRecorder recorder;
};

RecordedRun recordedRun() {
  const Scenario scenario = openingScenario(2);  // as --set hscale=2
  RandomSource random(1);
  NullPacketLog log;
  NullCanvas delay(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips);
  NullCanvas quality(kDelayCanvasWidthTwips, kQualityCanvasHeightTwips);
  FieldTexts fields;
  RecordedRun run;
  RunOutputs outputs{log, delay, quality, fields, '.', nullptr, &run.recorder};
  run.summary = runSimulation(scenario, classicCallLength(scenario.zoom), random, outputs);
  return run;
}

double maxRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BreakdownOverRuns(benchmark::State& state) {
  static const RecordedRun run = recordedRun();
  const auto runs = state.range(0);
  for (auto _ : state) {
    BreakdownReport report;
    for (std::int64_t i = 0; i < runs; ++i) report.addRun(run.summary, run.recorder);
    const std::vector<std::string> lines = report.lines('.');
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["per_run"] =
      benchmark::Counter(static_cast<double>(state.iterations() * runs),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["played_a_run"] = static_cast<double>(run.recorder.playedPackets());
  // The process's peak, which holds the recorded run (about 4 MB) besides.
  state.counters["max_rss_MB"] = maxRssMegabytes();
}
BENCHMARK(BM_BreakdownOverRuns)
    ->ArgName("runs")
    ->Arg(1)
    ->Arg(100)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace linkwright::bench

BENCHMARK_MAIN();
