// Studies: what a run costs inside a study next to the same runs as one
// batch, and how the points spread over threads. Compare per_run of
// BM_StudyRuns with BM_PlainBatch (goal: at most 1.1x), and the real time of
// BM_Study40Points/jobs:2 with /jobs:1 (goal: at least 1.8x faster on two
// free cores); BM_CallsSweep, a capacity study, spreads as they do.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

#include "bench_scenarios.h"
#include "output/field_texts.h"
#include "output/plot_call_length.h"
#include "run/run_batch.h"
#include "study/precision_target.h"
#include "study/study_runner.h"

namespace linkwright::bench {
namespace {

constexpr std::int64_t kRuns = 40;

class NullSinks final : public BatchSinks {
 public:
  NullSinks() : outputs_{log_, fields_} {}
  RunOutputs& outputsFor(std::int64_t, bool) override { return outputs_; }
  void runEnded(std::int64_t, const RunSummary& summary) override {
    benchmark::DoNotOptimize(summary.results.scores.rLq);
  }

 private:
  NullPacketLog log_;
  FieldTexts fields_;
  RunOutputs outputs_;
};

void perRun(benchmark::State& state, std::int64_t runsPerIteration) {
  state.counters["per_run"] =
      benchmark::Counter(static_cast<double>(state.iterations() * runsPerIteration),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 40 runs of the congested path as one --runs 40 batch. Real time throughout:
// a study waits on its threads, so its own CPU time says nothing.
void BM_PlainBatch(benchmark::State& state) {
  const Scenario scenario = congestedScenario(50);
  for (auto _ : state) {
    RandomSource random(1);
    NullSinks sinks;
    benchmark::DoNotOptimize(
        runBatch(scenario, classicCallLength(scenario.zoom), random, kRuns, sinks));
  }
  perRun(state, kRuns);
}

// The same 40 runs as a study of 4 points of 10 runs on one thread, rows
// formed and statistics taken.
void BM_StudyRuns(benchmark::State& state) {
  StudyRequest request;
  request.base = congestedScenario(50);
  request.axes = {parseStudyAxis("--sweep", "CoreLossRate=5,5,5,5")};
  request.runs = kRuns / 4;
  request.seed = 1;
  request.jobs = 1;
  for (auto _ : state) {
    runStudy(request, [](const StudyRow& row) { benchmark::DoNotOptimize(row.runs); });
  }
  perRun(state, kRuns);
}

// 40 points of 5 runs each on `jobs` threads.
void BM_Study40Points(benchmark::State& state) {
  StudyRequest request;
  request.base = congestedScenario(50);
  request.axes = {parseStudyAxis("--sweep", "CoreLossRate=0:3.9:0.1")};
  request.runs = 5;
  request.jobs = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    runStudy(request, [](const StudyRow& row) { benchmark::DoNotOptimize(row.runs); });
  }
  perRun(state, 40 * request.runs);
}

// A capacity study, --sweep calls=1:32 --runs 20, on `jobs` threads: G.729A
// in its own packets on two 512k lines, opening zoom.
void BM_CallsSweep(benchmark::State& state) {
  StudyRequest request;
  request.base = openingScenario(50);
  for (const auto& [name, text] : {std::pair{"codectype", "G.729A"},
                                   {"packetsize", "codec's own"},
                                   {"LocalLink", "512k"},
                                   {"RemoteLink", "512k"}}) {
    setSettingText(request.base, name, text);
  }
  request.axes = {parseStudyAxis("--sweep", "calls=1:32")};
  request.runs = 20;
  request.seed = 1;
  request.jobs = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    runStudy(request, [](const StudyRow& row) { benchmark::DoNotOptimize(row.runs); });
  }
  perRun(state, 32 * request.runs);
}

// One point under a precision target it never reaches, run to `max-runs`
// runs of a few packets each: the cost of each added run's check and of
// keeping the runs (beyond the first 4096, in a temporary file). Goal: the
// time per run flat as max-runs grows (no pass over all runs per run), and
// memory flat too (see docs/performance.md for the process's peak).
void BM_PrecisionPoint(benchmark::State& state) {
  StudyRequest request;
  request.base = openingScenario(100);
  request.axes = {parseStudyAxis("--sweep", "jitterbuff=40mS")};
  request.runs = 2;
  request.seed = 1;
  request.jobs = 1;
  request.plotWidthTwips = 10;
  request.precision = parsePrecisionTarget("MOSCQvalue=1e-300");
  request.precision->maxRuns = state.range(0);
  for (auto _ : state) {
    runStudy(request, [&](const StudyRow& row) {
      if (row.stop || row.runs != state.range(0)) state.SkipWithError("the point stopped short");
    });
  }
  perRun(state, state.range(0));
}

BENCHMARK(BM_PlainBatch)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyRuns)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Study40Points)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallsSweep)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrecisionPoint)
    ->ArgName("max-runs")
    ->Arg(5000)
    ->Arg(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace linkwright::bench

BENCHMARK_MAIN();
