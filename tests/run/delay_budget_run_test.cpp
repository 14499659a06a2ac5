// A run's delay budget: every packet's parts add up to its logged delay, the
// drain hold shows where the no-overtaking rule acted, and asking for the
// budget changes nothing else the run gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "engine/run_error.h"
#include "metrics/call_quality_model.h"
#include "metrics/delay_budget.h"
#include "output/canvas_geometry.h"
#include "output/null_canvas.h"
#include "output/plot_call_length.h"
#include "run/run_simulation.h"
#include "scenario/catalogue.h"
#include "support/recording_packet_log.h"
#include "support/recording_packet_observer.h"
#include "support/recording_result_fields.h"
#include "support/scenario_by_name.h"

namespace linkwright {
namespace {

namespace fs = std::filesystem;

using testing::RecordingPacketLog;
using testing::RecordingPacketObserver;
using testing::RecordingResultFields;

// One set of recording sinks shared by every run runInto makes with it. The log lines, result
// fields, observer packets and observer runs accumulate across those runs, while summaries get one
// entry per run.
struct Recorded {
  RecordingPacketLog log;
  RecordingResultFields fields;
  RecordingPacketObserver observer;
  std::vector<RunSummary> summaries;
};

// `runs` runs on one random sequence, with or without a delay recorder.
void runInto(Recorded& recorded, const Scenario& scenario, RandomSource& random, int runs,
             DelayBudgetRecorder* recorder, float plotWidth = kDelayCanvasWidthTwips) {
  // Canvas widths follow plotWidth so they agree with the call length callLengthAcross derives
  // from the same width; the heights stay fixed.
  NullCanvas delay(plotWidth, kDelayCanvasHeightTwips);
  NullCanvas quality(plotWidth, kQualityCanvasHeightTwips);
  for (int run = 0; run < runs; ++run) {
    // Each run gets fresh outputs that point at the same recorders and at the same delay recorder,
    // which may be null to run without one.
    RunOutputs outputs{recorded.log,       delay,   quality, recorded.fields, '.',
                       &recorded.observer, recorder};
    recorded.summaries.push_back(
        runSimulation(scenario, callLengthAcross(plotWidth, scenario.zoom), random, outputs));
  }
}

// Totals kept across all the scenarios and runs a test checks, so thresholds can be set on the
// whole test.
struct PartsCheck {
  std::int64_t checked = 0;
  std::int64_t held = 0;  // packets the no-overtaking rule held back
};

// The parts of each packet that was not lost against its logged delay, and
// the drain hold against the rule it stands for: a packet's queueing delay is
// at least the one before it less a packet interval.
void checkParts(const RecordingPacketObserver& observer, PartsCheck& check) {
  // checkParts reads the last run's parameters for every packet in the observer, so callers must
  // pass an observer that has recorded exactly one run; every caller in this file builds a fresh
  // Recorded for each single run.
  ASSERT_FALSE(observer.runs.empty());
  const RunParameters& p = observer.runs.back();
  EXPECT_EQ(p.fixedDelay, p.coreDelayMs + p.localVoiceSerializationDelay);
  double previousQueueingMs = 0;
  for (const PacketOutcome& packet : observer.packets) {
    // The packet's queueing and path parts before the no-overtaking rule is applied.
    const double sum = packet.localLanMs + packet.localAccessMs + packet.remoteAccessMs +
                       packet.remoteLanMs + packet.pathVariationMs;
    // Worked example with a 20 ms interval: a previous queueing delay of 30 ms and a sum of 5 ms
    // gives 5 < 10, so the packet is held and 10 ms is carried on. A sum of 12 ms is not held, and
    // 12 ms is carried on.
    const bool clamped = sum < previousQueueingMs - p.packetInterval.count();
    // A drain hold must appear exactly on the packets the rule clamps and on no others.
    ASSERT_EQ(packet.drainHoldMs > 0, clamped) << "packet " << packet.index;
    ASSERT_GE(packet.drainHoldMs, 0);
    previousQueueingMs = clamped ? previousQueueingMs - p.packetInterval.count() : sum;
    if (clamped) ++check.held;
    // Lost packets still move previousQueueingMs on, so the rule's chain runs through them; only
    // the sum check is skipped for them.
    if (packet.lost()) continue;

    double total = 0;
    // The parts delayPartsOf gives must add up to the logged delay, to within rounding of 1e-9 ms.
    for (const double part : delayPartsOf(packet, p)) total += part;
    ASSERT_NEAR(total, packet.loggedDelay, 1e-9) << "packet " << packet.index;
    ++check.checked;
  }
}

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Replays every conformance vector with its own seed and run count, checking each run's packets
// separately. One generator spans a vector's runs, as in the conformance test.
TEST(DelayBudgetRun, PartsAddUpOnTheConformanceVectors) {
  const fs::path vectors = fs::path(LINKWRIGHT_TEST_DATA_DIR) / "vectors";
  PartsCheck check;
  int scenarios = 0;
  for (const auto& entry : fs::directory_iterator(vectors)) {
    if (!fs::exists(entry.path() / "scenario.json")) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const auto description = nlohmann::json::parse(readFile(entry.path() / "scenario.json"));
    Scenario scenario;
    for (const auto& [name, value] : description.at("settings").items()) {
      testing::setByName(scenario, name, value.get<std::string>());
    }
    std::unique_ptr<RandomSource> random =
        description.at("seed").is_null()
            ? std::make_unique<RandomSource>()
            : std::make_unique<RandomSource>(description.at("seed").get<std::uint32_t>());
    // A fresh Recorded for every run keeps checkParts to that run's packets and parameters.
    for (int run = 0; run < description.at("runs").get<int>(); ++run) {
      Recorded recorded;
      runInto(recorded, scenario, *random, 1, nullptr);
      checkParts(recorded.observer, check);
    }
    ++scenarios;
  }
  // At least six vectors must be found, and at least one packet must have been held, so the clamp
  // branch is exercised and not only the plain sums.
  EXPECT_GE(scenarios, 6);
  EXPECT_GT(check.held, 0);
}

// Builds reproducible random scenarios from a fixed-seed engine. The settings are drawn in the
// order written, so reordering or adding a draw changes every scenario made after it.
class RandomScenarios {
 public:
  Scenario make() {
    Scenario s;
    s.localLanType = pick(kLanTypes);
    s.remoteLanType = pick(kLanTypes);
    s.localAccessLinkType = pick(kAccessLinkTypes);
    s.remoteAccessLinkType = pick(kAccessLinkTypes);
    s.routeFlapStep = pick(kRouteFlapSizes);
    s.linkFailureDuration = pick(kLinkFailureDurations);
    s.codec = pick(kCodecs);
    s.jitterBuffer = pick(kJitterBufferSizes);
    s.localLanOccupancyPct = number(0, 60);
    s.remoteLanOccupancyPct = number(0, 60);
    s.localAccessOccupancyPct = number(0, 95);
    s.remoteAccessOccupancyPct = number(0, 95);
    s.coreLossPct = number(0, 20);
    s.routeFlapIntervalS = number(1, 20);
    s.linkFailureIntervalS = number(1, 30);
    // The range reaches below zero, so negative core delays are tried too.
    s.coreDelayMs = number(-20, 400);
    s.coreJitterMs = number(0, 80);
    s.localLanDuplexMismatch = coin();
    s.remoteLanDuplexMismatch = coin();
    s.localAccessQos = coin();
    s.remoteAccessQos = coin();
    // Each MTU pair is set as opposites, one true and one false.
    s.localMtu500 = coin();
    s.localMtu1500 = !s.localMtu500;
    s.remoteMtu500 = coin();
    s.remoteMtu1500 = !s.remoteMtu500;
    s.zoom = std::uniform_int_distribution<int>(2, 200)(engine_);
    return s;
  }

 private:
  // Draws a uniform index into the catalogue; the catalogue must not be empty, since size() - 1
  // would wrap around for size 0.
  ListSetting pick(Catalogue catalogue) {
    return ListSetting::entry(
        catalogue, std::uniform_int_distribution<std::size_t>(0, catalogue.size() - 1)(engine_));
  }
  // std::to_string writes six decimal places, so these are always non-whole numbers in text form.
  std::string number(double low, double high) {
    return std::to_string(std::uniform_real_distribution<double>(low, high)(engine_));
  }
  bool coin() { return std::bernoulli_distribution(0.5)(engine_); }

  std::mt19937 engine_{4711};
};

// Two hundred random scenarios on one generator, with a 2000-wide plot for longer calls than the
// default width gives.
TEST(DelayBudgetRun, PartsAddUpOnRandomScenarios) {
  RandomScenarios scenarios;
  RandomSource random(99);
  PartsCheck check;
  for (int i = 0; i < 200; ++i) {
    const Scenario scenario = scenarios.make();
    SCOPED_TRACE("scenario " + std::to_string(i));
    Recorded recorded;
    runInto(recorded, scenario, random, 1, nullptr, 2000);
    checkParts(recorded.observer, check);
    // An ASSERT failing inside checkParts only returns from checkParts, so the loop stops here to
    // avoid piling up failures.
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Floors that make sure many packets were summed and the clamp acted often across the scenarios.
  EXPECT_GT(check.checked, 10000);
  EXPECT_GT(check.held, 100);
}

// A busy path with losses, discards, flaps and failures.
Scenario busyScenario() {
  Scenario s;
  s.localLanType = ListSetting::entry(kLanTypes, 3);
  s.localLanOccupancyPct = "4";
  s.localAccessOccupancyPct = "50";
  s.remoteAccessOccupancyPct = "50";
  s.coreLossPct = "2";
  s.coreDelayMs = "120";
  s.routeFlapStep = ListSetting::entry(kRouteFlapSizes, 2);
  s.routeFlapIntervalS = "5";
  s.linkFailureDuration = ListSetting::entry(kLinkFailureDurations, 2);
  s.linkFailureIntervalS = "10";
  s.jitterBuffer = ListSetting::entry(kJitterBufferSizes, 1);
  return s;
}

// Two runs with a recorder and two without, each from its own generator with the same seed: the
// recorder may add the delay figures to the summary but must not change the log, the fields, the
// running R, the scores or the number of draws.
TEST(DelayBudgetRun, RecordingChangesNothingElse) {
  RandomSource plainRandom(5);
  RandomSource recordingRandom(5);
  Recorded plain;
  Recorded recording;
  DelayBudgetRecorder recorder;
  runInto(plain, busyScenario(), plainRandom, 2, nullptr);
  runInto(recording, busyScenario(), recordingRandom, 2, &recorder);

  ASSERT_EQ(plain.log.lines.size(), recording.log.lines.size());
  for (std::size_t i = 0; i < plain.log.lines.size(); ++i) {
    ASSERT_EQ(plain.log.lines[i].loggedDelayMs, recording.log.lines[i].loggedDelayMs);
    ASSERT_EQ(plain.log.lines[i].flag, recording.log.lines[i].flag);
  }
  EXPECT_EQ(plain.fields.texts, recording.fields.texts);
  EXPECT_EQ(plain.observer.runningRs, recording.observer.runningRs);
  for (std::size_t run = 0; run < 2; ++run) {
    const RunResults& a = plain.summaries[run].results;
    const RunResults& b = recording.summaries[run].results;
    EXPECT_EQ(a.scores.rLq, b.scores.rLq);
    EXPECT_EQ(a.scores.rCq, b.scores.rCq);
    EXPECT_EQ(a.figures.jitterMs, b.figures.jitterMs);
    EXPECT_EQ(a.counters.playedCount, b.counters.playedCount);
    EXPECT_FALSE(plain.summaries[run].delay.has_value());
    EXPECT_TRUE(recording.summaries[run].delay.has_value());
  }
  // The sequence goes on from the same place.
  EXPECT_EQ(plainRandom.draw(), recordingRandom.draw());
}

// Each run's figures are over its own played packets; the recorder holds
// both runs'.
TEST(DelayBudgetRun, SummaryFiguresAreTheRunsOwn) {
  RandomSource random(5);
  Recorded recorded;
  DelayBudgetRecorder recorder;
  runInto(recorded, busyScenario(), random, 2, &recorder);

  // Played counts per run, to check the recorder's total against.
  const std::int64_t first = recorded.summaries[0].results.counters.playedCount;
  const std::int64_t second = recorded.summaries[1].results.counters.playedCount;
  // Losses in the first run mean not every packet is played, so the played-only filter below
  // actually removes packets.
  ASSERT_GT(recorded.summaries[0].results.counters.lostCount, 0);
  EXPECT_EQ(recorder.playedPackets(), static_cast<std::size_t>(first + second));

  // The observer's packets run on from run 1 into run 2, so run 2's packets begin at index
  // summaries[0].packets; for example, after a 500-packet first run, run 2 starts at index 500.
  const auto& packets = recorded.observer.packets;
  for (std::size_t run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    const RunSummary& summary = recorded.summaries[run];
    ASSERT_TRUE(summary.delay.has_value());
    EXPECT_EQ(summary.delay->playedPackets, run == 0 ? first : second);
    double sum = 0;
    // Starts far below any delay, so the first played packet always replaces it.
    double largest = -1e300;
    const std::size_t begin =
        run == 0 ? 0 : static_cast<std::size_t>(recorded.summaries[0].packets);
    for (std::size_t i = begin; i < begin + static_cast<std::size_t>(summary.packets); ++i) {
      if (packets[i].fate != PacketFate::kPlayed) continue;
      sum += packets[i].loggedDelay;
      largest = std::max(largest, packets[i].loggedDelay);
    }
    EXPECT_NEAR(summary.delay->mouthToEar.meanMs,
                sum / static_cast<double>(summary.delay->playedPackets), 1e-9);
    EXPECT_EQ(summary.delay->mouthToEar.maxMs, largest);
    // The core delay part is the scenario's 120 ms on every played packet, and the jitter buffer
    // part is the 20 ms the observer reports for this jitter buffer entry.
    EXPECT_EQ(summary.delay->parts[static_cast<std::size_t>(DelayPart::kCoreDelay)].meanMs, 120);
    EXPECT_EQ(summary.delay->parts[static_cast<std::size_t>(DelayPart::kJitterBuffer)].p95Ms, 20);
  }
}

// The rating terms must agree with the run's scores and break down exactly: base R less the codec,
// loss and delay impairments gives the unclamped conversational R.
TEST(DelayBudgetRun, RatingTermsAreTheRunsR) {
  RandomSource random(5);
  Recorded recorded;
  runInto(recorded, busyScenario(), random, 1, nullptr);
  const RunResults& results = recorded.summaries[0].results;
  const RatingTerms& terms = results.rating;
  EXPECT_EQ(terms.rLq, results.scores.rLq);
  EXPECT_EQ(terms.rCq, results.scores.rCq);
  // The delay used in the rating is the average network delay plus the jitter buffer delay.
  EXPECT_EQ(terms.rDelayMs, results.averageDelayMs + results.jitterBufferDelayMs);
  EXPECT_GT(terms.lossImpairment, 0);
  EXPECT_GT(terms.delayImpairment, 0);
  EXPECT_NEAR(terms.baseR - terms.codecIe - terms.lossImpairment - terms.delayImpairment,
              terms.rCqUnclamped, 1e-9);
}

// The observer hears of the run's parameters first, then each packet with
// the running R the quality plot draws.
TEST(DelayBudgetRun, ObserverHearsTheParametersAndRunningR) {
  RandomSource random(5);
  Recorded recorded;
  runInto(recorded, busyScenario(), random, 2, nullptr);
  ASSERT_EQ(recorded.observer.runs.size(), 2u);
  EXPECT_EQ(recorded.observer.runs[0].coreDelayMs, 120);
  EXPECT_EQ(recorded.observer.runs[0].jitterBufferDelay, 20);

  const RunParameters& p = recorded.observer.runs[0];
  // An independent quality model, fed each packet's impaired flag in order, must give the same
  // running R the run reported. Only the first run's packets are replayed, and the size check
  // requires the two runs to have made equal packet counts.
  CallQualityModel quality(p.codecIe, p.codecBpl);
  const std::size_t packets = static_cast<std::size_t>(recorded.summaries[0].packets);
  ASSERT_EQ(recorded.observer.runningRs.size(), 2 * packets);
  for (std::size_t i = 0; i < packets; ++i) {
    ASSERT_EQ(recorded.observer.runningRs[i],
              quality.recordPacket(recorded.observer.packets[i].impaired()))
        << "packet " << i + 1;
  }
}

}  // namespace
}  // namespace linkwright
