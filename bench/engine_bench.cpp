// The engine alone: set-up, packet loop, jitter buffer and metrics, with the
// log and plots as null sinks; next to it the engine with the delay budget
// recorded, with the planning figures, and the cost of the draws by
// themselves.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <utility>

#include "bench_scenarios.h"
#include "bench_sinks.h"
#include "output/plot_call_length.h"
#include "per_packet_counter.h"
#include "run/run_simulation.h"

namespace linkwright::bench {
namespace {

struct DrawCount {
  std::int64_t draws = 0;
  std::int64_t packets = 0;
};

DrawCount countDraws(const Scenario& scenario) {
  NullOutputs sinks;
  CountingDraws counting;
  DrawSource& source = counting;
  const RunSummary summary =
      runSimulation(scenario, classicCallLength(scenario.zoom), source, sinks.outputs);
  return {counting.count, summary.packets};
}

// Runs `scenario` over and over with no outputs, timed per packet.
void timeRuns(benchmark::State& state, const Scenario& scenario) {
  NullOutputs sinks;
  RandomSource random;
  std::int64_t packets = 0;
  for (auto _ : state) {
    const RunSummary summary =
        runSimulation(scenario, classicCallLength(scenario.zoom), random, sinks.outputs);
    packets = summary.packets;
    benchmark::DoNotOptimize(summary.results.scores.rLq);
  }
  setPerPacket(state, packets);
}

void BM_Engine(benchmark::State& state) {
  timeRuns(state, scenarioFor(state.range(0), state.range(1)));
}

// The same with the delay budget recorded and its figures computed, as
// --json, --summary and --breakdown ask; the recorder keeps its room from run
// to run, as the command line's does.
void BM_EngineWithDelayBudget(benchmark::State& state) {
  const Scenario scenario = scenarioFor(state.range(0), state.range(1));
  NullOutputs sinks;
  DelayBudgetRecorder recorder;
  sinks.outputs.delayRecorder = &recorder;
  RandomSource random;
  std::int64_t packets = 0;
  for (auto _ : state) {
    recorder.clear();
    const RunSummary summary =
        runSimulation(scenario, classicCallLength(scenario.zoom), random, sinks.outputs);
    packets = summary.packets;
    benchmark::DoNotOptimize(summary.delay);
  }
  setPerPacket(state, packets);
}

// The same with the planning figures (the standard rating and the loss
// budget) asked for; goal: at most 1.05 times BM_Engine.
void BM_EngineWithPlanningFigures(benchmark::State& state) {
  const Scenario scenario = scenarioFor(state.range(0), state.range(1));
  NullOutputs sinks;
  sinks.outputs.planningFigures = true;
  RandomSource random;
  std::int64_t packets = 0;
  for (auto _ : state) {
    const RunSummary summary =
        runSimulation(scenario, classicCallLength(scenario.zoom), random, sinks.outputs);
    packets = summary.packets;
    benchmark::DoNotOptimize(summary.planning);
  }
  setPerPacket(state, packets);
}

// The same paths at the codec's own packet size and 10 ms packets: twice the
// packets for the same call, each to cost no more than a classic one
// (compare with BM_Engine).
void BM_EngineCodecOwn10ms(benchmark::State& state) {
  Scenario scenario = scenarioFor(state.range(0), state.range(1));
  for (const auto& [name, text] :
       {std::pair{"packetsize", "codec's own"}, {"packetinterval", "10mS"}}) {
    setSettingText(scenario, name, text);
  }
  timeRuns(state, scenario);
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

void engineArguments(benchmark::internal::Benchmark* b) {
  scenarioArguments(b);
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Engine)->Apply(engineArguments);
BENCHMARK(BM_EngineCodecOwn10ms)->Apply(engineArguments);
BENCHMARK(BM_EngineWithDelayBudget)->Apply(engineArguments);
BENCHMARK(BM_EngineWithPlanningFigures)->Apply(engineArguments);
BENCHMARK(BM_DrawsOnly)->Apply(engineArguments);

}  // namespace
}  // namespace linkwright::bench

BENCHMARK_MAIN();
