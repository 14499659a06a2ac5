// A whole run as the window makes it: the engine, logfile.dat in a temporary
// directory and both plots on raster canvases of the window's sizes.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench_scenarios.h"
#include "bench_sinks.h"
#include "output/canvas_geometry.h"
#include "output/packet_log_file.h"
#include "output/plot_call_length.h"
#include "per_packet_counter.h"
#include "raster/raster_canvas.h"
#include "run/run_simulation.h"

namespace linkwright::bench {
namespace {

void BM_WholeRun(benchmark::State& state) {
  const Scenario scenario = scenarioFor(state.range(0), state.range(1));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("linkwright-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  PacketLogFile log((dir / "logfile.dat").string());
  RasterCanvas delay(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips);
  RasterCanvas quality(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips);
  NullFields fields;
  RunOutputs outputs{log, delay, quality, fields};
  RandomSource random;
  std::int64_t packets = 0;
  for (auto _ : state) {
    const RunSummary summary =
        runSimulation(scenario, classicCallLength(scenario.zoom), random, outputs);
    packets = summary.packets;
    benchmark::DoNotOptimize(delay.image().constBits());
  }
  setPerPacket(state, packets);
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_WholeRun)->Apply(scenarioArguments)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace linkwright::bench

int main(int argc, char** argv) {
  // The canvases print numbers in a font, which needs a GUI application;
  // the offscreen platform needs no display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
