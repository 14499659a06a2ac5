/*
 * Runs whole simulations through in-memory outputs and checks what comes out. Harness bundles a
 * recording log, null canvases, recorded result fields and a packet observer, and sizes the call
 * from the delay canvas width. Scripted draw sequences pin how many draws each packet takes and in
 * what order, and the queueing, jitter and delay values are traced from them. Seeded runs check
 * counts, the flap and failure schedules, and the plot ticks. Further tests make the log fail on
 * create, write or close, or give bad settings, and check which error escapes, that a created log
 * is closed once, and that no fields are filled. The last group compares recording, discarding and
 * absent canvases to show plotting never changes results.
 */
#include "run/run_simulation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/jitter_buffer_emulator.h"
#include "engine/run_error.h"
#include "output/canvas_geometry.h"
#include "output/delay_plot.h"
#include "output/null_canvas.h"
#include "output/plot_call_length.h"
#include "output/recording_canvas.h"
#include "support/recording_packet_log.h"
#include "support/recording_packet_observer.h"
#include "support/recording_result_fields.h"
#include "support/scripted_random_source.h"

namespace linkwright {
namespace {

using testing::RecordingPacketLog;
using testing::RecordingPacketObserver;
using testing::RecordingResultFields;
using testing::ScriptedRandomSource;

// Everything a run writes to, in memory. At zoom 50 a packet takes 5 twips,
// so the plot width sets the number of packets.
struct Harness {
  // Only the delay canvas width varies between tests. At the default zoom of 50 a width of 200
  // gives 40 packets, 20 gives four and 5 gives one.
  explicit Harness(float plotWidth = kDelayCanvasWidthTwips)
      : delayCanvas(plotWidth, kDelayCanvasHeightTwips) {}

  // Two overloads, one taking a RandomSource and one a DrawSource. Both size the call from the
  // delay canvas width and the scenario's zoom.
  RunSummary run(const Scenario& scenario, RandomSource& random) {
    RunOutputs outputs = outputsOfRun();
    return runSimulation(scenario, callLengthAcross(delayCanvas.scaleWidth(), scenario.zoom),
                         random, outputs);
  }
  RunSummary run(const Scenario& scenario, DrawSource& random) {
    RunOutputs outputs = outputsOfRun();
    return runSimulation(scenario, callLengthAcross(delayCanvas.scaleWidth(), scenario.zoom),
                         random, outputs);
  }
  // Each run gets fresh outputs that refer to this Harness's members. The observer is passed by
  // address, so it records every packet.
  RunOutputs outputsOfRun() { return {log, delayCanvas, qualityCanvas, fields, '.', &observer}; }

  RecordingPacketLog log;
  NullCanvas delayCanvas;
  NullCanvas qualityCanvas{kQualityCanvasWidthTwips, kQualityCanvasHeightTwips};
  RecordingResultFields fields;
  RecordingPacketObserver observer;
};

std::vector<float> repeated(std::size_t count, float value) {
  return std::vector<float>(count, value);
}

// With the opening values, each of the 2055 packets lands in exactly one of lost, discarded or
// played. The log is created once and closed once, and the twelve fields are filled in a fixed
// order.
TEST(RunSimulation, OpeningValuesClassifyEveryPacketOnce) {
  RandomSource random;
  Harness harness;
  const RunSummary summary = harness.run(Scenario{}, random);

  EXPECT_EQ(summary.packets, 2055);
  EXPECT_EQ(summary.results.counters.lostCount + summary.results.counters.discardedCount +
                summary.results.counters.playedCount,
            2055);
  EXPECT_EQ(harness.log.lines.size(), 2055u);
  EXPECT_EQ(harness.observer.packets.size(), 2055u);
  EXPECT_EQ(harness.log.events, (std::vector<std::string>{"create", "close"}));
  ASSERT_TRUE(summary.results.figures.jitterMs.has_value());

  const std::vector<ResultField> fillOrder = {
      ResultField::JitterLevel, ResultField::LossRate,      ResultField::DiscardRate,
      ResultField::PeakJitter,  ResultField::BurstLossRate, ResultField::BurstLength,
      ResultField::GapLossRate, ResultField::GapLength,     ResultField::RLQvalue,
      ResultField::RCQvalue,    ResultField::MOSLQvalue,    ResultField::MOSCQvalue};
  EXPECT_EQ(harness.fields.order, fillOrder);

  // Packets are numbered from 1, so the observer entry at position i has index i + 1. It must also
  // match log line i in both delay and flag.
  for (std::size_t i = 0; i < harness.observer.packets.size(); ++i) {
    const PacketOutcome& packet = harness.observer.packets[i];
    ASSERT_EQ(packet.index, static_cast<std::int64_t>(i + 1));
    ASSERT_FALSE(packet.lost() && packet.discarded());
    ASSERT_EQ(harness.log.lines[i].loggedDelayMs, packet.loggedDelay);
    ASSERT_EQ(harness.log.lines[i].flag, std::string(flagOf(packet.fate)));
  }
}

TEST(RunSimulation, BothQosAndIdleLansTakeSevenDrawsPerPacket) {
  Scenario scenario;
  scenario.localAccessQos = true;
  scenario.remoteAccessQos = true;
  // Two set-up draws, then 7 × 40 = 280 packet draws, 282 in all. An empty script at the end shows
  // that no packet took fewer.
  ScriptedRandomSource random(repeated(2 + 7 * 40, 0.5f));
  Harness harness(200);  // 40 packets
  harness.run(scenario, random);
  EXPECT_EQ(harness.observer.packets.size(), 40u);
  EXPECT_EQ(random.drawsLeft(), 0u);
}

struct DrawOrderCase {
  std::string name;
  std::vector<float> packetDraws;  // after the two set-up draws
  bool lost;
};

TEST(RunSimulation, DrawOrderWithinAPacket) {
  // Both QoS boxes checked, idle LANs: local LAN, local duplex, core loss,
  // remote LAN, remote duplex, r, v. Only the local duplex (checked) and the
  // core (50 %) can lose the packet.
  const DrawOrderCase cases[] = {
      {"nothing lost", {0.0f, 0.9f, 0.9f, 0.0f, 0.0f, 0.25f, 0.75f}, false},
      {"local duplex loses", {0.9f, 0.1f, 0.9f, 0.9f, 0.9f, 0.25f, 0.75f}, true},
      {"core loses", {0.9f, 0.9f, 0.1f, 0.9f, 0.9f, 0.25f, 0.75f}, true},
  };
  for (const DrawOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario;
    scenario.localAccessQos = true;
    scenario.remoteAccessQos = true;
    scenario.localLanDuplexMismatch = true;
    scenario.coreLossPct = "50";
    // The two set-up draws come before the packet's seven, and their values play no part in the
    // checks.
    std::vector<float> draws = {0.5f, 0.5f};
    draws.insert(draws.end(), c.packetDraws.begin(), c.packetDraws.end());
    ScriptedRandomSource random(draws);
    Harness harness(5);  // one packet
    harness.run(scenario, random);
    EXPECT_EQ(random.drawsLeft(), 0u);
    ASSERT_EQ(harness.observer.packets.size(), 1u);
    const PacketOutcome& packet = harness.observer.packets[0];
    EXPECT_EQ(packet.lost(), c.lost);
    // r gives the last 3 ms of queueing, v scales the 5 ms core jitter.
    EXPECT_EQ(packet.coreJitter, 3.75);
    // A played packet shows 16 + 16 plus r's share of the last 3 ms: 0.25 × 3 = 0.75, giving
    // 32.75. A lost packet shows the -1000 marker instead.
    EXPECT_EQ(packet.queueingDelay, c.lost ? -1000 : 16 + 16 + 0.75);
  }
}

TEST(RunSimulation, FullPathDrawOrder) {
  // QoS off, access links at 0 %: the local link draws a queue sample.
  const std::vector<float> draws = {
      0.5f, 0.5f,           // set-up
      0.5f,                 // local LAN
      0.5f,                 // local duplex
      0.5f, 0.0005f, 0.5f,  // local access: congest, idle sample, sample size
      0.9f,                 // core loss
      0.5f, 0.5f,           // remote access: congest, idle sample
      0.5f,                 // remote LAN
      0.5f,                 // remote duplex
      0.5f,                 // r
      0.5f,                 // v
  };
  ScriptedRandomSource random(draws);
  Harness harness(5);
  harness.run(Scenario{}, random);
  EXPECT_EQ(random.drawsLeft(), 0u);
  ASSERT_EQ(harness.observer.packets.size(), 1u);
  const PacketOutcome& packet = harness.observer.packets[0];
  // With a sample size of 0.5, the local access link adds 93.75 × 0.5 / 4 = 11.71875 to its 16 ms.
  // Queueing is then 27.71875 + 16 + 1.5 = 45.21875.
  EXPECT_EQ(packet.queueingDelay, (16 + 93.75 * 0.5 / 4) + 16 + 1.5);
  EXPECT_EQ(packet.coreJitter, 2.5);
  EXPECT_EQ(packet.networkDelay, packet.queueingDelay + 0 + 66 + 2.5);
  // The logged delay adds 20 and 40 beyond the network delay's terms. The 0 term matches the
  // network delay's as well.
  EXPECT_EQ(packet.loggedDelay, 66 + packet.queueingDelay + 2.5 + 0 + 20 + 40);
}

TEST(RunSimulation, QueueingFallsByAtMostOnePacketIntervalAndLossesDoNotCount) {
  // Local LAN 802.11b at 10 % (max delay 125 ms), both links 512k with QoS
  // (4 ms each), local duplex checked to lose packet 3.
  Scenario scenario;
  scenario.localLanType = ListSetting::entry(kLanTypes, 5);
  scenario.localLanOccupancyPct = "10";
  scenario.localAccessLinkType = ListSetting::entry(kAccessLinkTypes, 3);
  scenario.remoteAccessLinkType = ListSetting::entry(kAccessLinkTypes, 3);
  scenario.localAccessQos = true;
  scenario.remoteAccessQos = true;
  scenario.localLanDuplexMismatch = true;
  const std::vector<float> draws = {
      0.5f,
      0.5f,  // set-up
      // 1: the LAN congests; queueing 8
      0.0f,
      0.5f,
      0.5f,
      0.5f,
      0.5f,
      0.0f,
      0.0f,
      // 2: LAN delay 70.3125, r 0.5625: queueing 80
      0.9f,
      0.0f,
      0.5625f,
      0.9f,
      0.5f,
      0.5f,
      0.5f,
      0.5f,
      0.5625f,
      0.0f,
      // 3: LAN delay 21.484375, r 0.171875: 30, held at 60; lost by the duplex
      0.9f,
      0.0f,
      0.171875f,
      0.9f,
      0.0f,
      0.5f,
      0.5f,
      0.5f,
      0.171875f,
      0.0f,
      // 4: the LAN recovers without delay; 8 falls to 60 - 20
      0.0f,
      0.9f,
      0.9f,
      0.5f,
      0.5f,
      0.5f,
      0.5f,
      0.0f,
      0.0f,
  };
  ScriptedRandomSource random(draws);
  Harness harness(20);  // four packets
  const RunSummary summary = harness.run(scenario, random);
  EXPECT_EQ(random.drawsLeft(), 0u);
  ASSERT_EQ(harness.observer.packets.size(), 4u);
  const auto& packets = harness.observer.packets;
  // Each packet takes eleven draws, matching the four groups of eleven in the script after the two
  // set-up draws.
  EXPECT_EQ(packets[0].queueingDelay, 8);
  EXPECT_EQ(packets[1].queueingDelay, 80);
  EXPECT_TRUE(packets[2].lost());
  EXPECT_EQ(packets[2].queueingDelay, -1000);
  // The lost packet's logged delay carries the -1000 marker: 54 - 1000 + 20 + 40 = -886.
  EXPECT_EQ(packets[2].loggedDelay, 54 - 1000 + 0 + 0 + 20 + 40);
  EXPECT_EQ(harness.log.lines[2].flag, "L");
  EXPECT_EQ(DelayPlot::colourCodeOf(packets[2].fate), 12);
  // Packet 4's own queueing of 8 is held at 40. That is one 20 ms interval below packet 3's held
  // 60, so the lost packet still sets the floor even though it reports -1000.
  EXPECT_EQ(packets[3].queueingDelay, 40);

  // The lost packet never reached the jitter buffer.
  JitterBufferEmulator buffer(40, 20, 20, 50 + 4 + 4 + 20);
  for (const PacketOutcome& packet : packets) {
    if (!packet.lost()) buffer.receive(packet.index, packet.networkDelay);
  }
  EXPECT_EQ(summary.results.counters.lostCount, 1);
  EXPECT_EQ(summary.results.figures.jitterMs, buffer.meanJitter());
  EXPECT_EQ(summary.results.peakJitterMs, buffer.peakJitter());
  EXPECT_EQ(summary.results.averageDelayMs, buffer.averageDelay());
}

TEST(RunSimulation, RouteFlapsAlternateOnTheirSchedule) {
  Scenario scenario;
  scenario.routeFlapStep = ListSetting::entry(kRouteFlapSizes, 1);  // 20 ms
  scenario.routeFlapIntervalS = "0";
  RandomSource random;
  Harness harness(50);  // ten packets
  harness.run(scenario, random);
  for (const PacketOutcome& packet : harness.observer.packets) {
    SCOPED_TRACE(packet.index);
    // With interval "0" the 20 ms offset flips at every packet: odd indices carry 20 and even ones
    // 0.
    EXPECT_EQ(packet.flapOffset, packet.index % 2 == 1 ? 20 : 0);
  }

  scenario.routeFlapIntervalS = "30";
  scenario.zoom = 10;  // 10275 packets
  Harness longer;
  longer.run(scenario, random);
  std::vector<std::int64_t> changes;
  // The offset starts at 0, so the first change recorded is the first packet that carries a
  // nonzero offset.
  double offset = 0;
  for (const PacketOutcome& packet : longer.observer.packets) {
    if (packet.flapOffset != offset) changes.push_back(packet.index);
    offset = packet.flapOffset;
  }
  ASSERT_GE(changes.size(), 3u);
  // With interval "30" at zoom 10, successive offset changes fall exactly 1501 packets apart.
  for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 1501);
}

TEST(RunSimulation, EightyMillisecondFailuresLoseFourPacketsEvery1505) {
  Scenario scenario;
  scenario.linkFailureDuration = ListSetting::entry(kLinkFailureDurations, 1);  // 80 ms
  scenario.zoom = 10;                                                           // 10275 packets
  RandomSource random;
  Harness harness;
  harness.run(scenario, random);

  std::vector<std::int64_t> starts;
  const auto& packets = harness.observer.packets;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    // An outage starts at a lost packet whose predecessor was not lost. Only the first packet of a
    // run of losses is recorded.
    if (packets[i].lost() && (i == 0 || !packets[i - 1].lost())) starts.push_back(packets[i].index);
  }
  ASSERT_GE(starts.size(), 6u);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    SCOPED_TRACE("failure starting at packet " + std::to_string(starts[i]));
    // Indices count from 1, so the outage's first packet sits at position start - 1. The bounds
    // checks cover an outage that runs past the last packet.
    const auto first = static_cast<std::size_t>(starts[i] - 1);
    for (std::size_t k = first; k < first + 4 && k < packets.size(); ++k) {
      EXPECT_TRUE(packets[k].lost());
    }
    if (first + 4 < packets.size()) {
      EXPECT_FALSE(packets[first + 4].lost());
    }
    if (i > 0) {
      EXPECT_EQ(starts[i] - starts[i - 1], 1505);
    }
  }
}

TEST(RunSimulation, FailureMomentsClearLocalAndCoreLosses) {
  // "None" failures at interval 0 end a failure at every packet, so a core
  // loss of 100 % loses nothing.
  Scenario scenario;
  scenario.coreLossPct = "100";
  scenario.linkFailureIntervalS = "0";
  RandomSource random;
  Harness harness(1000);
  const RunSummary summary = harness.run(scenario, random);
  // A width of 1000 gives 200 packets. Even with core loss at 100 %, none of them is lost.
  EXPECT_EQ(summary.packets, 200);
  EXPECT_EQ(summary.results.counters.lostCount, 0);

  // Remote losses still count after the failure moment.
  scenario.remoteLanDuplexMismatch = true;
  Harness remote(1000);
  // This run continues the first run's draw sequence. Only the remote duplex mismatch is new in
  // its scenario.
  const RunSummary withRemote = remote.run(scenario, random);
  EXPECT_GT(withRemote.results.counters.lostCount, 0);
}

TEST(RunSimulation, OneSecondTicksFallOnEveryFiftiethPacket) {
  // 160 packets at 5 twips each. A tick is a cyan line down from the top at
  // the x of the packet before it; the vertical grid stands at x 500 only.
  RandomSource random;
  RecordingCanvas delayCanvas(800, 2115);
  NullCanvas qualityCanvas(800, 1000);
  testing::RecordingPacketLog log;
  RecordingResultFields fields;
  RunOutputs outputs{log, delayCanvas, qualityCanvas, fields};
  // An 800-twip call gives 160 packets, so ticks come after packets 50, 100 and 150.
  runSimulation(Scenario{}, callLengthAcross(800, Scenario{}.zoom), random, outputs);

  std::vector<float> tickXs;
  for (const CanvasOperation& line : delayCanvas.operationsOf(CanvasOperationKind::kLine)) {
    // A tick is a background line in light cyan, vertical, starting at y 0. The grid line at the
    // left margin is excluded.
    if (!line.foreground && line.colour == kLightCyan && line.y1 == 0 && line.x1 == line.x2 &&
        line.x1 != DelayPlot::kLeftMargin) {
      tickXs.push_back(line.x1);
    }
  }
  // The first tick stands at 500 + 49 × 5 = 745, the x of packet 49.
  EXPECT_EQ(tickXs, (std::vector<float>{500 + 49 * 5, 500 + 99 * 5, 500 + 149 * 5}));
}

TEST(RunSimulation, EveryPacketLostLeavesNoMeanJitter) {
  Scenario scenario;
  scenario.coreLossPct = "100";
  scenario.linkFailureIntervalS = "500";
  // 2 + 11 × 100 = 1102 draws for 100 packets, one of 11 per packet.
  ScriptedRandomSource random(repeated(2 + 11 * 100, 0.5f));
  Harness harness(500);
  const RunSummary summary = harness.run(scenario, random);
  EXPECT_EQ(summary.results.counters.lostCount, 100);
  // With nothing reaching the jitter buffer, the run reports no mean jitter, a peak jitter of 0
  // and an average delay of 102.
  EXPECT_FALSE(summary.results.figures.jitterMs.has_value());
  EXPECT_EQ(summary.results.peakJitterMs, 0);
  EXPECT_EQ(summary.results.averageDelayMs, 102);
}

TEST(RunSimulation, NoPacketsWhenTheCountIsBelowOne) {
  Scenario scenario;
  scenario.zoom = -50;
  // A zoom of -50 leaves the packet count below one, so only the two set-up draws are supplied.
  // The log is still created and closed.
  ScriptedRandomSource random({0.5f, 0.5f});
  Harness harness;
  const RunSummary summary = harness.run(scenario, random);
  EXPECT_EQ(summary.packets, 0);
  EXPECT_TRUE(harness.log.lines.empty());
  EXPECT_EQ(harness.log.events, (std::vector<std::string>{"create", "close"}));
}

TEST(RunSimulation, ErrorInTheLoopClosesTheLogWithTheLinesWritten) {
  const struct {
    std::string name;
    bool closeFails;
  } cases[] = {{"close succeeds", false}, {"close fails too", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RandomSource random;
    Harness harness;
    // The log accepts ten lines and then fails. The RunError escapes in both cases, whether or not
    // the close also fails, and the log is still closed.
    harness.log.failOnWrite = 10;
    harness.log.failOnClose = c.closeFails;
    EXPECT_THROW(harness.run(Scenario{}, random), RunError);
    EXPECT_EQ(harness.log.lines.size(), 10u);
    EXPECT_EQ(harness.log.events, (std::vector<std::string>{"create", "close"}));
    // The error stops the run before any result field is written.
    EXPECT_TRUE(harness.fields.order.empty());
  }
}

TEST(RunSimulation, FailingCloseAtTheEndIsReportedOnce) {
  RandomSource random;
  Harness harness;
  harness.log.failOnClose = true;
  EXPECT_THROW(harness.run(Scenario{}, random), RunError);
  EXPECT_EQ(harness.log.events, (std::vector<std::string>{"create", "close"}));
  // Here the close fails only after the loop finishes, so all fields are already filled when the
  // single RunError escapes.
  EXPECT_EQ(harness.fields.order.size(), kResultFieldCount);
}

TEST(RunSimulation, SetUpErrorLeavesPlotsAndFieldsAlone) {
  Scenario scenario;
  scenario.coreDelayMs = "50ms";
  // An unreadable core delay fails during set-up before any draw, so an empty script is enough.
  // The log is still created and closed.
  ScriptedRandomSource random({});
  Harness harness;
  EXPECT_THROW(harness.run(scenario, random), RunError);
  EXPECT_EQ(harness.log.events, (std::vector<std::string>{"create", "close"}));
  EXPECT_TRUE(harness.fields.order.empty());
  EXPECT_TRUE(harness.observer.packets.empty());
}

}  // namespace
}  // namespace linkwright

namespace linkwright {
namespace {

// Keeps what it is given but says it throws drawing away, as a null sink does.
class DiscardingCanvas final : public PlotCanvas {
 public:
  DiscardingCanvas(float width, float height) : recording(width, height) {}
  void clear() override { recording.clear(); }
  void drawLine(float x1, float y1, float x2, float y2, Rgb colour) override {
    recording.drawLine(x1, y1, x2, y2, colour);
  }
  void drawLine(float x1, float y1, float x2, float y2) override {
    recording.drawLine(x1, y1, x2, y2);
  }
  void setPoint(float x, float y) override { recording.setPoint(x, y); }
  void printNumber(double value) override { recording.printNumber(value); }
  float scaleWidth() const override { return recording.scaleWidth(); }
  float scaleHeight() const override { return recording.scaleHeight(); }
  // Reporting that drawing is thrown away lets the run skip tracing. The recording canvas still
  // shows whatever the run sent anyway.
  bool discardsDrawing() const override { return true; }

  RecordingCanvas recording;
};

// References to the two canvases a run draws on. runOn takes this wrapped in std::optional to
// choose between outputs with and without plots.
struct CanvasPair {
  PlotCanvas& delay;
  PlotCanvas& quality;
};

// The run's field texts, then its log's lines; drawn on the canvases when given.
std::string runOn(std::optional<CanvasPair> canvases) {
  Scenario scenario;
  scenario.coreLossPct = "5";
  scenario.jitterBuffer = ListSetting::entry(kJitterBufferSizes, 1);
  // Each call builds its own default RandomSource. The comparisons between calls rely on it giving
  // the same draws every time.
  RandomSource random;
  testing::RecordingPacketLog log;
  testing::RecordingResultFields fields;
  // Without canvases the run gets the two-argument outputs, which hold only the log and the
  // fields.
  RunOutputs outputs = canvases ? RunOutputs{log, canvases->delay, canvases->quality, fields}
                                : RunOutputs{log, fields};
  runSimulation(scenario, classicCallLength(scenario.zoom), random, outputs);
  std::string text = fields.tabSeparated();
  for (const auto& line : log.lines) {
    // Each log line is appended as its delay and flag, so one string comparison covers the whole
    // run.
    text += '\n' + std::to_string(line.loggedDelayMs) + ' ' + line.flag;
  }
  return text;
}

// A canvas that throws drawing away gets its plot's scale but no trace, and
// the run's results do not depend on whether the plots are traced.
TEST(RunSimulation, PlotsOnDiscardingCanvasesAreNotTraced) {
  RecordingCanvas delay(10275, 2115);
  RecordingCanvas quality(10275, 1755);
  const std::string traced = runOn(CanvasPair{delay, quality});

  DiscardingCanvas discardingDelay(10275, 2115);
  DiscardingCanvas discardingQuality(10275, 1755);
  const std::string untraced = runOn(CanvasPair{discardingDelay, discardingQuality});

  EXPECT_EQ(untraced, traced);
  // Traced: grid and labels, then 2,055 packets of three lines each and the ticks.
  EXPECT_GT(delay.operations().size(), 3 * 2055u);
  EXPECT_GT(quality.operations().size(), 3 * 2055u);
  // Untraced: the prepared scale alone.
  EXPECT_FALSE(discardingDelay.recording.operations().empty());
  EXPECT_LT(discardingDelay.recording.operations().size(), 100u);
  EXPECT_LT(discardingQuality.recording.operations().size(), 100u);
}

// Plots are optional outputs: a run without them gives the same texts and log.
TEST(RunSimulation, ARunWithoutCanvasesGivesTheSameResults) {
  RecordingCanvas delay(10275, 2115);
  RecordingCanvas quality(10275, 1755);
  EXPECT_EQ(runOn(std::nullopt), runOn(CanvasPair{delay, quality}));
}

TEST(RunSimulation, SettingErrorWinsOverAFailingClose) {
  Scenario scenario;
  scenario.remoteLanOccupancyPct = "?";
  ScriptedRandomSource random({0.5f, 0.5f});
  Harness harness;
  harness.log.failOnClose = true;
  try {
    // A remote LAN occupancy of "?" is a type mismatch. That error, not the close failure, must be
    // the one that escapes.
    harness.run(scenario, random);
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), RunErrorKind::kTypeMismatch);
  }
  EXPECT_EQ(harness.log.events, (std::vector<std::string>{"create", "close"}));
}

TEST(RunSimulation, LogThatCannotBeCreatedIsNotClosed) {
  ScriptedRandomSource random({});
  Harness harness;
  harness.log.failOnCreate = true;
  EXPECT_THROW(harness.run(Scenario{}, random), RunError);
  // A log that failed to create is never closed, so its only event is the failed create.
  EXPECT_EQ(harness.log.events, std::vector<std::string>{"create"});
}

}  // namespace
}  // namespace linkwright
