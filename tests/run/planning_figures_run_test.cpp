// A run's planning figures: the loss budget accounts for every lost and
// discarded packet, the standard rating is computed from the run's own
// packets, and asking for them changes nothing else the run gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/random_source.h"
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

// Reads the whole file into one string. Binary mode keeps every byte as stored, so a line of
// stdout.tsv can be compared character for character with the field text.
std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One run's recorders, kept together so the checks can read the log, the result fields, every
// packet the observer saw, the delay budget and the summary after runWithPlanning returns.
struct PlanningRun {
  testing::RecordingPacketLog log;
  testing::RecordingResultFields fields;
  testing::RecordingPacketObserver observer;
  DelayBudgetRecorder delay;
  RunSummary summary;
};

// The canvases are local to this call, so only the recorders in run outlive it. The observer and
// delay recorder are passed by address. planningFigures is set on the built outputs before the run
// starts. Because the caller's random source is used, successive calls continue one draw sequence.
void runWithPlanning(PlanningRun& run, const Scenario& scenario, RandomSource& random) {
  NullCanvas delayCanvas(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips);
  NullCanvas qualityCanvas(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips);
  RunOutputs outputs{run.log, delayCanvas,   qualityCanvas, run.fields,
                     '.',     &run.observer, &run.delay};
  outputs.planningFigures = true;
  run.summary = runSimulation(scenario, classicCallLength(scenario.zoom), random, outputs);
}

// The budget against the run's counts and against each packet's stages.
void checkBudget(const PlanningRun& run) {
  // An ASSERT inside a void helper returns from this helper only. The test goes on to its next
  // check.
  ASSERT_TRUE(run.summary.planning.has_value());
  // value() throws if the summary holds planning figures without a loss budget, and that fails the
  // test.
  const LossBudget& loss = run.summary.planning->loss.value();
  const PacketCounters& counters = run.summary.results.counters;
  EXPECT_EQ(loss.packets, run.summary.packets);
  EXPECT_EQ(loss.lostPackets, counters.lostCount);
  EXPECT_EQ(loss.discardedEarly + loss.discardedLate, counters.discardedCount);
  std::int64_t firstSum = 0;
  // firstStage charges each lost packet to exactly one stage, so its entries sum to lostCount.
  // everyStage counts a packet at every stage that lost it, so no entry can be below the matching
  // firstStage entry. Failures are labelled with the stage's table key.
  for (std::size_t i = 0; i < kLossStageCount; ++i) {
    firstSum += loss.firstStage[i];
    EXPECT_GE(loss.everyStage[i], loss.firstStage[i]) << kLossStageTable[i].key;
  }
  EXPECT_EQ(firstSum, counters.lostCount);
  // Per packet, a nonzero lossStages mask must go with lost(), and a discard reason must go with
  // discarded(), in both directions.
  for (const PacketOutcome& packet : run.observer.packets) {
    ASSERT_EQ(packet.lossStages != 0, packet.lost()) << "packet " << packet.index;
    ASSERT_EQ(packet.discardReason != DiscardReason::kNone, packet.discarded())
        << "packet " << packet.index;
  }
}

// The standard rating's inputs against the run's own figures.
void checkStandardInputs(const PlanningRun& run) {
  const RunSummary& summary = run.summary;
  // A standard rating exists exactly when at least one packet was played. A run that loses or
  // discards every packet has none, and the checks below are skipped.
  ASSERT_EQ(summary.planning->standard.has_value(), summary.results.counters.playedCount > 0);
  if (!summary.planning->standard) return;
  const StandardRating& standard = *summary.planning->standard;
  EXPECT_EQ(standard.ppl, summary.results.rating.packetLossPct);
  ASSERT_TRUE(summary.delay.has_value());
  EXPECT_NEAR(standard.taMs, summary.delay->mouthToEar.meanMs, 1e-9);
}

// Walks the conformance vector directories and replays each scenario's runs with planning figures
// on. It checks that the field text still equals the recorded stdout line and that every budget
// adds up. One random source serves all runs of a directory, so run n's expected line depends on
// the draws taken by the runs before it.
TEST(PlanningFiguresRun, AddUpOnTheConformanceVectorsAndChangeNoResult) {
  const fs::path vectors = fs::path(LINKWRIGHT_TEST_DATA_DIR) / "vectors";
  int scenarios = 0;
  std::int64_t lost = 0;
  for (const auto& entry : fs::directory_iterator(vectors)) {
    // Only directories holding a scenario.json are scenarios; anything else in the vectors
    // directory is skipped.
    if (!fs::exists(entry.path() / "scenario.json")) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const auto description = nlohmann::json::parse(readFile(entry.path() / "scenario.json"));
    Scenario scenario;
    for (const auto& [name, value] : description.at("settings").items()) {
      testing::setByName(scenario, name, value.get<std::string>());
    }
    // A null seed gives a default-constructed source, and any other value seeds the source with it
    // as a 32-bit unsigned number.
    std::unique_ptr<RandomSource> random =
        description.at("seed").is_null()
            ? std::make_unique<RandomSource>()
            : std::make_unique<RandomSource>(description.at("seed").get<std::uint32_t>());
    std::istringstream expected(readFile(entry.path() / "stdout.tsv"));
    std::string line;
    std::getline(expected, line);  // the header
    // Each run consumes the next line after the header, so the file needs at least as many data
    // lines as "runs" asks for.
    for (int run = 0; run < description.at("runs").get<int>(); ++run) {
      SCOPED_TRACE("run " + std::to_string(run + 1));
      PlanningRun planning;
      runWithPlanning(planning, scenario, *random);
      std::getline(expected, line);
      EXPECT_EQ(planning.fields.tabSeparated(), line);
      checkBudget(planning);
      checkStandardInputs(planning);
      lost += planning.summary.results.counters.lostCount;
    }
    ++scenarios;
  }
  // Requiring at least six scenarios and some loss in total keeps the loop from passing with
  // nothing found, or with budgets that never charge a stage.
  EXPECT_GE(scenarios, 6);
  EXPECT_GT(lost, 0);
}

// Starts from a default scenario with the core jitter set to "0", then applies the named settings
// in the order given.
Scenario withSettings(
    std::initializer_list<std::pair<std::string_view, std::string_view>> settings) {
  Scenario scenario;
  scenario.coreJitterMs = "0";
  for (const auto& [name, value] : settings) testing::setByName(scenario, name, value);
  return scenario;
}

// Paths where known stages lose packets: what each stage lost, as a share of
// the run's packets, first and in all.
struct StageCase {
  std::string_view name;
  Scenario scenario;
  LossStage stage;
  // Both shares are fractions of loss.packets. For example, 0.15 means about 15 % of the run's
  // packets.
  double firstShare;  // expected share of the packets, 0.03 either side
  double everyShare;
};

TEST(PlanningFiguresRun, ChargesTheStagesThatLose) {
  // In the "both, remote" case the remote stage is charged first only for packets the local side
  // let through: 0.85 × 0.15 = 0.1275 of the run. It still sees 0.15 in all.
  const StageCase cases[] = {
      {"local duplex mismatch", withSettings({{"LocalDuplex", "1"}}),
       LossStage::kLocalDuplexMismatch, 0.15, 0.15},
      {"remote duplex mismatch", withSettings({{"RemoteDuplex", "1"}}),
       LossStage::kRemoteDuplexMismatch, 0.15, 0.15},
      // Lost by both: charged first to the local side, and to both in all.
      {"both duplex mismatches, local", withSettings({{"LocalDuplex", "1"}, {"RemoteDuplex", "1"}}),
       LossStage::kLocalDuplexMismatch, 0.15, 0.15},
      {"both duplex mismatches, remote",
       withSettings({{"LocalDuplex", "1"}, {"RemoteDuplex", "1"}}),
       LossStage::kRemoteDuplexMismatch, 0.85 * 0.15, 0.15},
      {"core loss", withSettings({{"CoreLossRate", "10"}}), LossStage::kCoreRandomLoss, 0.10, 0.10},
  };
  // Each case takes a fresh source seeded with 7, so one case's draws never shift another's.
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.name);
    RandomSource random(7);
    PlanningRun run;
    runWithPlanning(run, c.scenario, random);
    checkBudget(run);
    const LossBudget& loss = run.summary.planning->loss.value();
    const auto share = [&](std::int64_t count) {
      return static_cast<double>(count) / static_cast<double>(loss.packets);
    };
    const auto index = static_cast<std::size_t>(c.stage);
    // More than 1000 packets keeps the ±0.03 share tolerance meaningful against sampling noise.
    EXPECT_GT(loss.packets, 1000);
    EXPECT_NEAR(share(loss.firstStage[index]), c.firstShare, 0.03);
    EXPECT_NEAR(share(loss.everyStage[index]), c.everyShare, 0.03);
  }
}

// A link failure loses whole stretches; the packet that ends each outage
// gets through, even where the duplex mismatch before the core lost it.
TEST(PlanningFiguresRun, LinkFailuresAreChargedToTheCore) {
  // Outages of 300 ms every 5 s, with the local duplex mismatch also losing packets.
  RandomSource random(3);
  PlanningRun run;
  runWithPlanning(
      run, withSettings({{"linkfail", "300mS"}, {"linkfailinterval", "5"}, {"LocalDuplex", "1"}}),
      random);
  checkBudget(run);
  const LossBudget& loss = run.summary.planning->loss.value();
  const auto failure = static_cast<std::size_t>(LossStage::kCoreLinkFailure);
  const auto duplex = static_cast<std::size_t>(LossStage::kLocalDuplexMismatch);
  EXPECT_GT(loss.everyStage[failure], 0);
  // Duplex losses come first on the path, so some failures are charged to it.
  EXPECT_LT(loss.firstStage[failure], loss.everyStage[failure]);
  // Equal counts show that no earlier stage takes first charge of any packet the local duplex
  // loses.
  EXPECT_EQ(loss.firstStage[duplex], loss.everyStage[duplex]);
  EXPECT_EQ(loss.discardedEarly + loss.discardedLate, 0);
}

// Core jitter of 80 against a 20 mS jitter buffer makes packets arrive both too early and too
// late. Nothing is lost on this path.
TEST(PlanningFiguresRun, DiscardsAreChargedToTheirReason) {
  RandomSource random(11);
  PlanningRun run;
  runWithPlanning(run, withSettings({{"Jitter", "80"}, {"jitterbuff", "20mS"}}), random);
  checkBudget(run);
  const LossBudget& loss = run.summary.planning->loss.value();
  EXPECT_GT(loss.discardedEarly, 0);
  EXPECT_GT(loss.discardedLate, 0);
  EXPECT_EQ(loss.lostPackets, 0);
}

// Asking for the figures takes no draw and moves no result.
TEST(PlanningFiguresRun, AskingChangesNothingElse) {
  // One scenario that loses packets through both duplex and core and also discards, so every
  // budget path runs.
  const Scenario scenario = withSettings(
      {{"LocalDuplex", "1"}, {"CoreLossRate", "3"}, {"Jitter", "60"}, {"jitterbuff", "20mS"}});
  RandomSource plainRandom(5);
  RandomSource askingRandom(5);
  testing::RecordingPacketLog plainLog;
  testing::RecordingResultFields plainFields;
  NullCanvas delayCanvas(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips);
  NullCanvas qualityCanvas(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips);
  // These outputs have no observer or delay recorder, and planningFigures is left unset. The
  // summary must then carry no planning figures.
  RunOutputs plainOutputs{plainLog, delayCanvas, qualityCanvas, plainFields};
  const RunSummary plain =
      runSimulation(scenario, classicCallLength(scenario.zoom), plainRandom, plainOutputs);
  PlanningRun asking;
  runWithPlanning(asking, scenario, askingRandom);

  EXPECT_FALSE(plain.planning.has_value());
  EXPECT_EQ(plainFields.texts, asking.fields.texts);
  ASSERT_EQ(plainLog.lines.size(), asking.log.lines.size());
  for (std::size_t i = 0; i < plainLog.lines.size(); ++i) {
    ASSERT_EQ(plainLog.lines[i].loggedDelayMs, asking.log.lines[i].loggedDelayMs);
    ASSERT_EQ(plainLog.lines[i].flag, asking.log.lines[i].flag);
  }
  // Both sources started at seed 5. Equal next draws show that both runs took the same number of
  // draws.
  EXPECT_EQ(plainRandom.draw(), askingRandom.draw());
}

}  // namespace
}  // namespace linkwright
