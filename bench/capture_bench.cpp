// Rating a capture of a 1,000,000-packet call (written by --pcap's writer)
// next to libpcap reading the same file and doing nothing else, and the
// memory the rating keeps for each packet.
#include <benchmark/benchmark.h>
#include <pcap/pcap.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench_sinks.h"
#include "capture/capture_file_writer.h"
#include "capture/capture_reader.h"
#include "engine/random_source.h"
#include "output/plot_call_length.h"
#include "run/capture_rating.h"
#include "run/run_simulation.h"
#include "scenario/setting_registry.h"
#include "scenario/settings_layer.h"

namespace linkwright::bench {
namespace {

// 1,000,000 twips at one twip a packet (hscale 10).
constexpr float kPlotWidthTwips = 1'000'000;

// The capture is written once per process, on the first call, by this function-local static; each
// benchmark calls it before its timed loop, so the writing never counts in a timing. The file
// stays in the temporary directory and is rewritten the next time the program starts.
const std::string& capturePath() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / "linkwright-capture-bench.pcap").string();
    Scenario scenario;
    for (const auto& [name, value] : {std::pair{"hscale", "10"},
                                      {"CoreLossRate", "1"},
                                      {"Jitter", "10"},
                                      {"LocalAccOccup", "40"}}) {
      setSettingText(scenario, name, value);
    }
    // The sinks supply the null log and fields, but the canvases are replaced by ones 1,000,000
    // twips wide, so the call runs across the whole width at one twip a packet.
    NullOutputs sinks;
    NullCanvas delay{kPlotWidthTwips, 2115};
    NullCanvas quality{kPlotWidthTwips, 2115};
    CaptureFileWriter writer(file, *findCodec(7111));
    RunOutputs outputs{sinks.log, delay, quality, sinks.fields, '.', &writer};
    // A fixed seed gives the same capture on every start, so timings compare across processes.
    RandomSource random(23);
    runSimulation(scenario, callLengthAcross(kPlotWidthTwips, scenario.zoom), random, outputs);
    // Committed only after the run has returned.
    writer.commit();
    return file;
  }();
  return path;
}

// Opens and reads the whole file each iteration; `packets` keeps the count of the last pass.
void BM_LibpcapReadsAlone(benchmark::State& state) {
  const std::string& path = capturePath();
  std::int64_t packets = 0;
  for (auto _ : state) {
    char error[PCAP_ERRBUF_SIZE];
    pcap_t* pcap =
        pcap_open_offline_with_tstamp_precision(path.c_str(), PCAP_TSTAMP_PRECISION_NANO, error);
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    packets = 0;
    std::uint64_t touched = 0;
    while (pcap_next_ex(pcap, &header, &data) == 1) {
      ++packets;
      // Adding each packet's last byte makes the loop use the data, so the reading cannot be
      // skipped.
      touched += data[header->caplen - 1];
    }
    pcap_close(pcap);
    benchmark::DoNotOptimize(touched);
  }
  state.counters["packets"] = static_cast<double>(packets);
}

// The reading and stream finding of the rating alone.
void BM_ReadCapture(benchmark::State& state) {
  const std::string& path = capturePath();
  for (auto _ : state) {
    const CaptureContents contents = readCapture(path);
    benchmark::DoNotOptimize(contents.streams.data());
  }
}

void BM_RateCapture(benchmark::State& state) {
  const std::string& path = capturePath();
  std::int64_t packets = 0;
  for (auto _ : state) {
    CaptureContents contents = readCapture(path);
    packets = 0;
    // Counted before the next loop moves each stream into `prepareCaptureStream`, after which its
    // arrivals cannot be relied on.
    for (const CaptureStream& stream : contents.streams) {
      packets += static_cast<std::int64_t>(stream.arrivals.size());
    }
    for (CaptureStream& stream : contents.streams) {
      const PreparedCaptureStream prepared = prepareCaptureStream(std::move(stream));
      // Rated with default options.
      const RatedStream rated = rateCaptureStream(prepared, {});
      benchmark::DoNotOptimize(rated.summary.results.scores.rLq);
    }
  }
  state.counters["packets"] = static_cast<double>(packets);
  // The process's peak: run alone (--benchmark_filter=RateCapture) and less
  // the peak of BM_LibpcapReadsAlone run alone, it is the rating's memory.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

// Each benchmark runs for at least two seconds.
BENCHMARK(BM_LibpcapReadsAlone)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReadCapture)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RateCapture)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace linkwright::bench

BENCHMARK_MAIN();
