// The engine alone: set-up, packet loop, jitter buffer and metrics, with the
// log and plots as null sinks; next to it the cost of the draws by themselves.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "bench_scenarios.h"
#include "bench_sinks.h"
#include "engine/run_simulation.h"
#include "output/null_canvas.h"

namespace linkwright::bench {
namespace {

Scenario scenarioFor(std::int64_t congested, std::int64_t hscale) {
  const int zoom = static_cast<int>(hscale);
  return congested != 0 ? congestedScenario(zoom) : openingScenario(zoom);
}

struct DrawCount {
  std::int64_t draws = 0;
  std::int64_t packets = 0;
};

DrawCount countDraws(const Scenario& scenario) {
  NullLog log;
  NullCanvas delay(kDelayWidthTwips, kDelayHeightTwips);
  NullCanvas quality(kDelayWidthTwips, kQualityHeightTwips);
  NullFields fields;
  RunOutputs outputs{log, delay, quality, fields};
  CountingDraws counting;
  DrawSource& source = counting;
  const RunSummary summary = runSimulation(scenario, source, outputs);
  return {counting.count, summary.packets};
}

// Seconds per packet; the report shows it with an SI prefix ("95n" is 95 ns).
void setPerPacket(benchmark::State& state, std::int64_t packets) {
  state.counters["per_packet"] = benchmark::Counter(
      static_cast<double>(packets),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Engine(benchmark::State& state) {
  const Scenario scenario = scenarioFor(state.range(0), state.range(1));
  NullLog log;
  NullCanvas delay(kDelayWidthTwips, kDelayHeightTwips);
  NullCanvas quality(kDelayWidthTwips, kQualityHeightTwips);
  NullFields fields;
  RunOutputs outputs{log, delay, quality, fields};
  RandomSource random;
  std::int64_t packets = 0;
  for (auto _ : state) {
    const RunSummary summary = runSimulation(scenario, random, outputs);
    packets = summary.packets;
    benchmark::DoNotOptimize(summary.values.scores.rLq);
  }
  setPerPacket(state, packets);
}

// The floor for the engine: the same number of std::mt19937 draws, converted
// as RandomSource converts them.
void BM_DrawsOnly(benchmark::State& state) {
  const DrawCount count = countDraws(scenarioFor(state.range(0), state.range(1)));
  RandomSource random;
  for (auto _ : state) {
    float sum = 0;
    for (std::int64_t i = 0; i < count.draws; ++i) sum += random.draw();
    benchmark::DoNotOptimize(sum);
  }
  setPerPacket(state, count.packets);
  state.counters["draws_per_packet"] =
      static_cast<double>(count.draws) / static_cast<double>(count.packets);
}

// Arguments: {congested, hscale}: opening and congested paths at the finest
// zoom (51,375 packets) and the opening zoom (2,055 packets).
void engineArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"congested", "hscale"});
  for (const std::int64_t congested : {0, 1}) {
    for (const std::int64_t hscale : {2, 50}) b->Args({congested, hscale});
  }
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Engine)->Apply(engineArguments);
BENCHMARK(BM_DrawsOnly)->Apply(engineArguments);

}  // namespace
}  // namespace linkwright::bench

BENCHMARK_MAIN();
