/*
 * Checks setUpRun, which turns a Scenario's catalogue choices and typed texts into RunParameters
 * and the LAN and access link models, taking draws from a random source and creating the packet
 * log through a callback. Most tests go through the setUp helper, which scripts the draws, records
 * each log callback and checks that every scripted draw was used and the log was created once. The
 * cases trace derived delays, occupancies and schedule counters with their numbers. They then
 * check which RunError each bad setting raises and how far set-up got first, read off whether the
 * log was created and how many draws were taken.
 */
#include "engine/run_set_up.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/run_error.h"
#include "output/canvas_geometry.h"
#include "output/plot_call_length.h"
#include "scenario/catalogue.h"
#include "support/scripted_random_source.h"

namespace linkwright {
namespace {

using testing::ScriptedRandomSource;

// Default plot width handed to callLengthAcross in setUp, so packet counts follow the delay canvas
// unless a test passes its own width.
constexpr float kPlotWidth = kDelayCanvasWidthTwips;

// Stands in for the packet log: records when set-up creates it.
struct LogEvents {
  // Each call of the creator appends "create", so tests can check that set-up creates the log
  // exactly once and whether it got that far before an error.
  std::vector<std::string> events;
  // When set, the callback throws a file RunError after recording the event, so a log that cannot
  // be created still shows up as attempted.
  bool failOnCreate = false;

  // The returned callback captures this, so the LogEvents must outlive the set-up call that runs
  // it.
  CreateLog creator() {
    return [this] {
      events.push_back("create");
      if (failOnCreate) throw RunError(RunErrorKind::kFileError, "", "logfile.dat", "disk full");
    };
  }
};

// Runs set-up on a scenario expected to succeed; the default draws are the two that a successful
// set-up takes, the first for the flap schedule and the second for the failure schedule.
RunSetUp setUp(const Scenario& scenario, std::vector<float> draws = {0.5f, 0.25f},
               float plotWidth = kPlotWidth, char separator = '.') {
  ScriptedRandomSource random(std::move(draws));
  LogEvents log;
  // callLengthAcross derives the call length from the plot width and zoom;
  // PacketCountInSinglePrecision traces the counts it yields.
  RunSetUp result = setUpRun<DrawSource>(scenario, callLengthAcross(plotWidth, scenario.zoom),
                                         random, log.creator(), separator);
  // Fails if set-up took fewer draws than were scripted, so callers must pass exactly as many as
  // set-up uses.
  EXPECT_EQ(random.drawsLeft(), 0u);
  EXPECT_EQ(log.events, std::vector<std::string>{"create"});
  return result;
}

TEST(SetUpRun, OpeningValues) {
  ScriptedRandomSource random({0.5f, 0.25f});
  LogEvents log;
  const RunSetUp run =
      setUpRun<DrawSource>(Scenario{}, classicCallLength(Scenario{}.zoom), random, log.creator());
  const RunParameters& p = run.parameters;

  EXPECT_EQ(random.drawsTaken(), 2u);
  EXPECT_EQ(log.events, std::vector<std::string>{"create"});

  EXPECT_EQ(p.bufferSize, 40);
  EXPECT_EQ(p.earlyThreshold, 20);
  EXPECT_EQ(p.lateThreshold, 20);
  EXPECT_EQ(p.jitterBufferDelay, 40);
  EXPECT_EQ(p.codecIe, 0);
  EXPECT_EQ(p.codecBpl, 34);
  EXPECT_EQ(p.codecDelay, 20);
  EXPECT_EQ(p.voicePacketBytes, 256);
  EXPECT_EQ(p.packetInterval, Milliseconds(20));
  EXPECT_EQ(packetsPerSecond(p.packetInterval), 50);
  EXPECT_EQ(p.localMtu, 1500);
  EXPECT_EQ(p.remoteMtu, 1500);
  // 256 bytes × 8 / 128 kbit/s = 16 ms on the default link; the data delays use the 1500-byte MTU
  // instead: 12000 / 128 = 93.75.
  EXPECT_EQ(p.localVoiceSerializationDelay, 16);
  EXPECT_EQ(p.remoteVoiceSerializationDelay, 16);
  EXPECT_EQ(p.localDataSerializationDelay, 93.75);
  EXPECT_EQ(p.remoteDataSerializationDelay, 93.75);
  EXPECT_EQ(p.localAccessOccupancy, 0);
  EXPECT_EQ(p.remoteAccessOccupancy, 0);
  // Fixed delay is the 50 ms core delay plus the local voice serialization, 50 + 16 = 66; nominal
  // adds the remote serialization and the 20 ms codec delay: 66 + 16 + 20 = 102.
  EXPECT_EQ(p.fixedDelay, 66);
  EXPECT_EQ(p.nominalDelay, 102);
  EXPECT_EQ(p.coreLossProbability, 0);
  EXPECT_EQ(p.coreJitterAmplitude, 5);
  // Intervals are held in packets: 30 s at 50 packets a second is 1500.
  EXPECT_EQ(p.flapInterval, 1500);
  EXPECT_EQ(p.failureInterval, 1500);
  EXPECT_EQ(p.flapStep, 0);
  EXPECT_EQ(p.outageLength, 0);
  // Each counter starts at 100 plus its draw times its interval: 0.5 × 1500 = 750 for flaps, 0.25
  // × 1500 = 375 for failures.
  EXPECT_EQ(p.initialFlapCounter, 100 + 750);
  EXPECT_EQ(p.initialFailureCounter, 100 + 375);
  EXPECT_EQ(p.packetCount, 2055.0f);

  // The models are built from the same values as the parameters, as the matching access link
  // delays below show.
  EXPECT_EQ(run.localLan.congestProbability(), 0);
  EXPECT_EQ(run.localLan.maxDelayMs(), 0.5);
  EXPECT_EQ(run.remoteLan.maxDelayMs(), 0.5);
  EXPECT_FALSE(run.localAccess.qosEnabled());
  EXPECT_EQ(run.localAccess.voiceSerializationDelayMs(), 16);
  EXPECT_EQ(run.localAccess.maxQueueDelayMs(), 93.75);
  EXPECT_EQ(run.remoteAccess.maxQueueDelayMs(), 93.75);
}

// Entry 0 is the one listed whose threshold is not half its size and whose delay is 0; in the
// other listed entries the threshold is half the size and the delay equals it.
TEST(SetUpRun, JitterBufferEntries) {
  const struct {
    std::size_t index;
    double size, threshold, delay;
  } cases[] = {{0, 1, 5000, 0}, {1, 20, 10, 20}, {2, 40, 20, 40}, {6, 200, 100, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(kJitterBufferSizes[c.index].text);
    Scenario scenario;
    scenario.jitterBuffer = ListSetting::entry(kJitterBufferSizes, c.index);
    const RunParameters p = setUp(scenario).parameters;
    EXPECT_EQ(p.bufferSize, c.size);
    EXPECT_EQ(p.earlyThreshold, c.threshold);
    EXPECT_EQ(p.lateThreshold, c.threshold);
    EXPECT_EQ(p.jitterBufferDelay, c.delay);
  }
}

// At the default 20 ms interval each listed codec keeps the 20 ms codec delay; only Ie and Bpl
// change.
TEST(SetUpRun, CodecConstants) {
  const struct {
    std::size_t index;
    double ie, bpl;
  } cases[] = {{0, 0, 10}, {1, 0, 34}, {2, 11, 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(kCodecs[c.index].text);
    Scenario scenario;
    scenario.codec = ListSetting::entry(kCodecs, c.index);
    const RunParameters p = setUp(scenario).parameters;
    EXPECT_EQ(p.codecIe, c.ie);
    EXPECT_EQ(p.codecBpl, c.bpl);
    EXPECT_EQ(p.codecDelay, 20);
  }
}

// Packet count is the 41.1 s call divided by the interval, so 40 ms gives a fractional 1027.5, and
// the codec delay ends up equal to the interval.
TEST(SetUpRun, PacketIntervalSetsPacketsAndCodecDelay) {
  struct Case {
    std::size_t index;
    double intervalMs;
    double packetCount;  // the classic call's 41.1 s
    double codecDelay;   // G.711PLC's 20 ms moved by the difference from 20
  };
  const Case cases[] = {
      {0, 10, 4110, 10},   {1, 20, 2055, 20}, {2, 30, 1370, 30},
      {3, 40, 1027.5, 40}, {4, 60, 685, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intervalMs);
    Scenario scenario;
    scenario.packetInterval = ListSetting::entry(kPacketIntervals, c.index);
    const RunParameters p = setUp(scenario).parameters;
    EXPECT_EQ(p.packetInterval, Milliseconds(c.intervalMs));
    // packetIntervalOf reads the same interval straight from the scenario, without running set-up.
    EXPECT_EQ(packetIntervalOf(scenario), Milliseconds(c.intervalMs));
    EXPECT_EQ(p.packetCount, c.packetCount);
    EXPECT_EQ(p.codecDelay, c.codecDelay);
    // The classic packet keeps its 256 bytes at every interval.
    EXPECT_EQ(p.voicePacketBytes, 256);
    EXPECT_EQ(p.localVoiceSerializationDelay, 16);
  }
  // A 30 ms run sends two thirds of the packets of a 20 ms one.
  EXPECT_EQ(cases[2].packetCount * 3, cases[1].packetCount * 2);
}

// Packet size entry 1 sizes the voice packet from the codec, interval and header, and each access
// link then adds its own framing, so the two links can serialize different byte counts for the
// same IP packet.
TEST(SetUpRun, CodecOwnPacketSizeSerializesEachLinksFrame) {
  struct Case {
    const char* name;
    std::size_t codec;     // kCodecs
    std::size_t interval;  // kPacketIntervals
    std::size_t header;    // kVoiceHeaders
    std::size_t local;     // kAccessLinkTypes
    std::size_t remote;
    double ipBytes;
    double localBytes;
    double remoteBytes;
  };
  // G.711 8 bytes a ms, G.729A 10 bytes a 10 ms frame; headers 40, 4 or 50;
  // PPP/HDLC 6 bytes, Ethernet 18, PPPoA 10 in 48-byte payloads of 53-byte cells.
  const Case cases[] = {
      {"G.711 20 ms, T1 and ADSL", 1, 1, 0, 7, 5, 200, 206, 5 * 53},
      {"G.711 40 ms, cable and 128k", 0, 3, 0, 6, 0, 360, 378, 366},
      {"G.729A 20 ms, ADSL and E1", 2, 1, 0, 5, 8, 60, 2 * 53, 66},
      {"G.729A 40 ms cRTP, 128k and ADSL", 2, 3, 1, 0, 5, 44, 50, 2 * 53},
      {"G.729A 10 ms cRTP, cable pads", 2, 0, 1, 6, 6, 14, 64, 64},
      {"G.729A 30 ms SRTP, cable and T3", 2, 2, 2, 6, 9, 80, 98, 86},
      {"G.711 10 ms cRTP, ADSL and 256k", 1, 0, 1, 5, 1, 84, 2 * 53, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario;
    scenario.codec = ListSetting::entry(kCodecs, c.codec);
    scenario.packetInterval = ListSetting::entry(kPacketIntervals, c.interval);
    scenario.voiceHeader = ListSetting::entry(kVoiceHeaders, c.header);
    scenario.voicePacketSize = ListSetting::entry(kVoicePacketSizes, 1);
    scenario.localAccessLinkType = ListSetting::entry(kAccessLinkTypes, c.local);
    scenario.remoteAccessLinkType = ListSetting::entry(kAccessLinkTypes, c.remote);
    const RunParameters p = setUp(scenario).parameters;
    const double localKbps = kAccessLinkTypes[c.local].value;
    const double remoteKbps = kAccessLinkTypes[c.remote].value;
    // Traced: G.711 at 20 ms is 160 + 40 = 200 IP bytes, 206 on T1, and its 210 ADSL bytes need
    // five 48-byte payloads, 5 × 53; the cable case pads 14 + 18 = 32 up to 64.
    EXPECT_EQ(p.voicePacketBytes, c.ipBytes);
    EXPECT_EQ(p.localVoicePacketBytes, c.localBytes);
    EXPECT_EQ(p.remoteVoicePacketBytes, c.remoteBytes);
    // Serialization uses the framed link bytes, not the IP bytes: bytes × 8 / the link's kbit/s.
    EXPECT_EQ(p.localVoiceSerializationDelay, c.localBytes * 8 / localKbps);
    EXPECT_EQ(p.remoteVoiceSerializationDelay, c.remoteBytes * 8 / remoteKbps);
    // The data packets keep the MTU, the fixed and nominal delays the new sizes.
    EXPECT_EQ(p.localDataSerializationDelay, 1500 * 8 / localKbps);
    // Only the local link's framed voice bytes enter the fixed delay.
    EXPECT_EQ(p.fixedDelay, 50 + c.localBytes * 8 / localKbps);
    EXPECT_EQ(p.nominalDelay,
              50 + c.localBytes * 8 / localKbps + c.remoteBytes * 8 / remoteKbps + p.codecDelay);
  }
}

// Each call beyond the first adds one call's voice load to each access link's set occupancy,
// capped at 100 % unless the set value is already above 100; one call or fewer leaves the set
// value unchanged. Two calls: 10 + 40 = 50 locally, 10 + 80 = 90 remotely; four calls on −10 %:
// −10 + 3 × 40 = 110, capped to 100.
TEST(SetUpRun, OtherCallsJoinEachAccessLinksOccupancy) {
  struct Case {
    const char* name;
    const char* calls;
    const char* localPct;   // set on a 256k local link
    const char* remotePct;  // set on a 128k remote link
    bool codecOwn;          // G.729A at 20 ms on the links' frames, else the classic 256 bytes
    double localOccupancy;
    double remoteOccupancy;
  };
  // The classic packet every 20 ms is 102.4 kbit/s: 40 % of 256k, 80 % of
  // 128k. G.729A's 60 IP bytes are 66 in PPP/HDLC, 26.4 kbit/s.
  const Case cases[] = {
      {"one call: as set", "1", "10", "10", false, 10, 10},
      {"one call: below zero and above 100 as set", "1", "-0.5", "150", false, -0.5, 150},
      {"fewer than one call runs alone", "0", "10", "10", false, 10, 10},
      {"two calls", "2", "10", "10", false, 50, 90},
      {"three calls fill the remote link and stop there", "3", "10", "10", false, 90, 100},
      {"a link set above 100 % stays as set", "2", "95", "120", false, 100, 120},
      {"a negative occupancy is filled up to 100 %", "4", "-10", "0", false, 100, 100},
      {"the codec's own packet", "3", "0", "0", true, 2 * 26.4 / 256 * 100, 2 * 26.4 / 128 * 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario;
    // calls is typed text; "0" runs like one call, while a word or a fraction is an error in
    // EachErrorStopsAtItsStep.
    scenario.calls = c.calls;
    scenario.localAccessLinkType = ListSetting::entry(kAccessLinkTypes, 1);
    scenario.remoteAccessLinkType = ListSetting::entry(kAccessLinkTypes, 0);
    scenario.localAccessOccupancyPct = c.localPct;
    scenario.remoteAccessOccupancyPct = c.remotePct;
    if (c.codecOwn) {
      scenario.codec = ListSetting::entry(kCodecs, 2);
      scenario.voicePacketSize = ListSetting::entry(kVoicePacketSizes, 1);
    }
    const RunSetUp run = setUp(scenario);
    EXPECT_DOUBLE_EQ(run.parameters.localAccessOccupancy, c.localOccupancy);
    EXPECT_DOUBLE_EQ(run.parameters.remoteAccessOccupancy, c.remoteOccupancy);
    // The models are built from the same occupancy, and draw no more for it.
    EXPECT_DOUBLE_EQ(run.localAccess.congestProbability(), 0.0003 * c.localOccupancy);
    EXPECT_DOUBLE_EQ(run.remoteAccess.busyLossProbability(), 0.0005 * c.remoteOccupancy);
  }
}

// With the local link at 256k, 256 × 8 / 256 = 8 ms, so the fixed delay is 50 + 8 = 58 whatever
// the remote link, while the nominal delay also adds the remote serialization and the 20 ms codec
// delay.
TEST(SetUpRun, FixedDelayHasOnlyTheLocalSerializationNominalHasBoth) {
  for (std::size_t remote = 0; remote < kAccessLinkTypes.size(); ++remote) {
    SCOPED_TRACE(kAccessLinkTypes[remote].text);
    Scenario scenario;
    scenario.localAccessLinkType = ListSetting::entry(kAccessLinkTypes, 1);  // 256k
    scenario.remoteAccessLinkType = ListSetting::entry(kAccessLinkTypes, remote);
    const RunParameters p = setUp(scenario).parameters;
    EXPECT_EQ(p.fixedDelay, 58);
    EXPECT_EQ(p.nominalDelay, 50 + 8 + 8.0 * 256 / kAccessLinkTypes[remote].value + 20);
  }
  Scenario scenario;
  scenario.localAccessLinkType = ListSetting::entry(kAccessLinkTypes, 1);
  // With the default 128k remote link: 50 + 8 + 16 + 20 = 94.
  EXPECT_EQ(setUp(scenario).parameters.nominalDelay, 94);
}

// Voice delay depends only on the 256-byte packet and the rate; data delay on the MTU and the
// rate: 500 × 8 / 128 = 31.25, 1500 × 8 / 512 = 23.4375.
TEST(SetUpRun, SerializationDelaysFollowRateAndMtu) {
  const struct {
    std::size_t link;
    bool mtu500;
    double voice, data;
  } cases[] = {{0, false, 16, 93.75},
               {0, true, 16, 31.25},
               {3, false, 4, 23.4375},
               {3, true, 4, 7.8125},
               {7, false, 2048.0 / 1536, 7.8125},
               {7, true, 2048.0 / 1536, 4000.0 / 1536}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kAccessLinkTypes[c.link].text) + (c.mtu500 ? " MTU 500" : ""));
    Scenario scenario;
    scenario.remoteAccessLinkType = ListSetting::entry(kAccessLinkTypes, c.link);
    scenario.remoteMtu500 = c.mtu500;
    scenario.remoteMtu1500 = c.mtu500;  // the partner box is never read
    const RunSetUp run = setUp(scenario);
    EXPECT_EQ(run.parameters.remoteMtu, c.mtu500 ? 500 : 1500);
    EXPECT_EQ(run.parameters.remoteVoiceSerializationDelay, c.voice);
    EXPECT_EQ(run.parameters.remoteDataSerializationDelay, c.data);
    EXPECT_EQ(run.remoteAccess.voiceSerializationDelayMs(), c.voice);
    EXPECT_EQ(run.remoteAccess.maxQueueDelayMs(), c.data);
  }
  // The local side reads its own MTU 500 box the same way: 500 × 8 / 128 = 31.25.
  Scenario local;
  local.localMtu500 = true;
  local.localMtu1500 = true;
  EXPECT_EQ(setUp(local).parameters.localDataSerializationDelay, 31.25);
}

// One expected outage length per failure-duration entry, in catalogue order.
TEST(SetUpRun, OutageLengthForEveryFailureDuration) {
  const double expected[] = {0, 4, 15, 75, 150, 499};
  for (std::size_t i = 0; i < kLinkFailureDurations.size(); ++i) {
    SCOPED_TRACE(kLinkFailureDurations[i].text);
    Scenario scenario;
    scenario.linkFailureDuration = ListSetting::entry(kLinkFailureDurations, i);
    EXPECT_EQ(setUp(scenario).parameters.outageLength, expected[i]);
  }
  // Route flap entry 4 is checked for the flap step it sets, separately from the failure
  // durations.
  Scenario autoFlap;
  autoFlap.routeFlapStep = ListSetting::entry(kRouteFlapSizes, 4);
  EXPECT_EQ(setUp(autoFlap).parameters.flapStep, 9999);
}

// Each counter is 100 plus floor(draw × interval in s × 50 packets a second): 30 s at 0.5 gives
// 100 + 750 = 850; 1 s at 0.999 gives 100 + floor(49.95) = 149; −1 s at 0.01 gives 100 +
// floor(−0.5) = 99; 2.5 s at 0.5 gives 162; "abc" reads as no number, an interval of 0 and a
// counter of 100.
TEST(SetUpRun, ScheduleStartsFromTheTwoDraws) {
  const struct {
    std::string interval;
    float draw;
    double counter;
  } cases[] = {
      {"0", 0.999f, 100}, {"1", 0.0f, 100},   {"1", 0.999f, 149},
      {"30", 0.5f, 850},  {"-1", 0.5f, 75},   {"-1", 0.01f, 99},  // floor, not truncation
      {"2.5", 0.5f, 162}, {"abc", 0.7f, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("interval \"" + c.interval + "\", draw " + std::to_string(c.draw));
    Scenario flaps;
    flaps.routeFlapIntervalS = c.interval;
    // The first draw feeds only the flap counter and the second only the failure counter, so the
    // other draw is held at 0.5.
    EXPECT_EQ(setUp(flaps, {c.draw, 0.5f}).parameters.initialFlapCounter, c.counter);
    Scenario failures;
    failures.linkFailureIntervalS = c.interval;
    EXPECT_EQ(setUp(failures, {0.5f, c.draw}).parameters.initialFailureCounter, c.counter);
  }
}

// With width 10275 at the default 20 ms interval the count traces as 10275 × 10 / zoom in float:
// zoom 50 gives 2055, zoom 200 gives 513.75, and a negative zoom gives a negative count rather
// than an error; only zoom 0 is an error.
TEST(SetUpRun, PacketCountInSinglePrecision) {
  const struct {
    int zoom;
    float width;
    float packetCount;
  } cases[] = {
      {50, 10275, 2055},     {3, 10275, 34250},   {2, 10275, 51375},
      {200, 10275, 513.75f}, {-5, 10275, -20550},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("zoom " + std::to_string(c.zoom));
    Scenario scenario;
    scenario.zoom = c.zoom;
    const RunParameters p = setUp(scenario, {0.5f, 0.5f}, c.width).parameters;
    EXPECT_EQ(p.packetCount, c.packetCount);
  }
}

// A hub and a switched LAN at the same 10 % give different congestion, 0.16 against 0.04, and
// occupancy text with surrounding blanks is accepted.
TEST(SetUpRun, LanModelsTakeTypeHubAndOccupancy) {
  Scenario scenario;
  scenario.localLanType = ListSetting::entry(kLanTypes, 2);  // 100BaseT Hub
  scenario.localLanOccupancyPct = "10";
  scenario.remoteLanType = ListSetting::entry(kLanTypes, 1);  // 100BaseT Switched
  scenario.remoteLanOccupancyPct = " 10 ";
  const RunSetUp run = setUp(scenario);
  EXPECT_DOUBLE_EQ(run.localLan.congestProbability(), 0.16);
  EXPECT_DOUBLE_EQ(run.remoteLan.congestProbability(), 0.04);
  EXPECT_EQ(run.localLan.maxDelayMs(), 5);
}

// With ',' as separator, the access occupancy and the core delay used for the fixed delay read the
// comma: 2.5 % and 50.5 + 16 = 66.5, while the nominal delay reads "50,5" as 50: 50 + 16 + 16 + 20
// = 102.
TEST(SetUpRun, StrictTextsAcceptTheUsersDecimalSeparator) {
  Scenario scenario;
  scenario.localAccessOccupancyPct = "2,5";
  scenario.coreDelayMs = "50,5";
  scenario.coreLossPct = "1,5";
  const RunParameters p = setUp(scenario, {0.5f, 0.5f}, kPlotWidth, ',').parameters;
  EXPECT_EQ(p.localAccessOccupancy, 2.5);
  EXPECT_EQ(p.fixedDelay, 66.5);
  // The leading-number rule reads a point only.
  EXPECT_EQ(p.nominalDelay, 102);
  // Core loss also takes only its numeric prefix, so "1,5" is 1 %, a probability of 0.01.
  EXPECT_EQ(p.coreLossProbability, 0.01);
}

// Leading texts take their numeric prefix and read an empty text as 0: "12abc" is 12 % loss, "2 s"
// is 2 × 50 = 100 packets, and " 40 " gives fixed 40 + 16 = 56 and nominal 40 + 16 + 16 + 20 = 92.
TEST(SetUpRun, LeadingTextsReadTheirNumberPrefix) {
  Scenario scenario;
  scenario.coreLossPct = "12abc";
  scenario.coreJitterMs = "";
  scenario.routeFlapIntervalS = "";
  scenario.linkFailureIntervalS = "2 s";
  scenario.coreDelayMs = " 40 ";
  const RunParameters p = setUp(scenario, {0.5f, 0.5f}).parameters;
  EXPECT_EQ(p.coreLossProbability, 0.12);
  EXPECT_EQ(p.coreJitterAmplitude, 0);
  EXPECT_EQ(p.flapInterval, 0);
  EXPECT_EQ(p.failureInterval, 100);
  EXPECT_EQ(p.fixedDelay, 56);
  EXPECT_EQ(p.nominalDelay, 92);
}

// Huge values that set-up can still hold run without error: the flap interval becomes 1e300 × 50 =
// 5e301 packets and the counters start at 100 ± 0.5 × 5e301; the error table lists neighbouring
// values that overflow.
TEST(SetUpRun, ExtremeButRepresentableSettingsRun) {
  Scenario scenario;
  scenario.localLanOccupancyPct = "1e300";
  scenario.remoteAccessOccupancyPct = "-1e290";
  scenario.coreDelayMs = "-1e300";
  scenario.coreJitterMs = "1e300";
  scenario.coreLossPct = "-1e300";
  scenario.routeFlapIntervalS = "1e300";
  scenario.linkFailureIntervalS = "-1e300";
  const RunParameters p = setUp(scenario, {0.5f, 0.5f}).parameters;
  EXPECT_EQ(p.initialFlapCounter, 100 + 0.5 * 5e301);
  EXPECT_EQ(p.initialFailureCounter, 100 - 0.5 * 5e301);
  EXPECT_EQ(p.coreJitterAmplitude, 1e300);
}

// control is the control name the error reports, text the offending text, logCreated whether
// set-up reached the log callback, and draws how many draws it took before stopping.
struct SetUpErrorCase {
  std::string name;
  std::function<void(Scenario&)> change;
  RunErrorKind kind;
  std::string control;
  std::string text;
  bool logCreated;
  std::size_t draws;
};

// The cases show the order of steps: the buffer, codec, interval, packet size and header entries
// fail before the log is created; calls and the LAN, access and core settings fail after it but
// before any draw; the link-failure entry and interval fail after the first draw; zoom and jitter
// fail after both.
TEST(SetUpRun, EachErrorStopsAtItsStep) {
  // Builds a setting from typed text alone; none of these texts matches an entry in its catalogue,
  // so set-up raises kInvalidIndex for it.
  const auto typed = [](std::string text) { return ListSetting::typed(std::move(text)); };
  const SetUpErrorCase cases[] = {
      {"no buffer entry", [&](Scenario& s) { s.jitterBuffer = typed("30mS"); },
       RunErrorKind::kInvalidIndex, "jitterbuff", "30mS", false, 0},
      {"no codec entry", [&](Scenario& s) { s.codec = typed("G.711PLC"); },
       RunErrorKind::kInvalidIndex, "codectype", "G.711PLC", false, 0},
      {"index past the catalogue", [](Scenario& s) { s.codec.selected = kCodecs.size(); },
       RunErrorKind::kInvalidIndex, "codectype", "G.711PLC", false, 0},
      {"no packet interval entry", [&](Scenario& s) { s.packetInterval = typed("25mS"); },
       RunErrorKind::kInvalidIndex, "packetinterval", "25mS", false, 0},
      {"no packet size entry", [&](Scenario& s) { s.voicePacketSize = typed("jumbo"); },
       RunErrorKind::kInvalidIndex, "packetsize", "jumbo", false, 0},
      {"no voice header entry", [&](Scenario& s) { s.voiceHeader = typed("IPv6"); },
       RunErrorKind::kInvalidIndex, "voiceheader", "IPv6", false, 0},
      {"calls not a number", [](Scenario& s) { s.calls = "two"; }, RunErrorKind::kTypeMismatch,
       "calls", "two", true, 0},
      {"part of a call", [](Scenario& s) { s.calls = "2.5"; }, RunErrorKind::kOverflow, "calls",
       "2.5", true, 0},
      {"no local LAN entry", [&](Scenario& s) { s.localLanType = typed("Token Ring"); },
       RunErrorKind::kInvalidIndex, "LocalLan", "Token Ring", true, 0},
      {"local LAN occupancy", [](Scenario& s) { s.localLanOccupancyPct = "12abc"; },
       RunErrorKind::kTypeMismatch, "LocalLanOccup", "12abc", true, 0},
      {"no local link entry", [&](Scenario& s) { s.localAccessLinkType = typed("56k"); },
       RunErrorKind::kInvalidIndex, "LocalLink", "56k", true, 0},
      {"local access occupancy", [](Scenario& s) { s.localAccessOccupancyPct = ""; },
       RunErrorKind::kTypeMismatch, "LocalAccOccup", "", true, 0},
      {"local access divisor", [](Scenario& s) { s.localAccessOccupancyPct = "-1"; },
       RunErrorKind::kDivisionByZero, "LocalAccOccup", "-1", true, 0},
      {"base delay with a unit", [](Scenario& s) { s.coreDelayMs = "50ms"; },
       RunErrorKind::kTypeMismatch, "Base_Delay", "50ms", true, 0},
      {"no remote link entry", [&](Scenario& s) { s.remoteAccessLinkType = typed(""); },
       RunErrorKind::kInvalidIndex, "RemoteLink", "", true, 0},
      {"remote access occupancy", [](Scenario& s) { s.remoteAccessOccupancyPct = "high"; },
       RunErrorKind::kTypeMismatch, "RemoteAccOccup", "high", true, 0},
      {"remote access divisor", [](Scenario& s) { s.remoteAccessOccupancyPct = "-1.0"; },
       RunErrorKind::kDivisionByZero, "RemoteAccOccup", "-1.0", true, 0},
      {"no remote LAN entry", [&](Scenario& s) { s.remoteLanType = typed("x"); },
       RunErrorKind::kInvalidIndex, "RemoteLAN", "x", true, 0},
      {"remote LAN occupancy", [](Scenario& s) { s.remoteLanOccupancyPct = "5%"; },
       RunErrorKind::kTypeMismatch, "RemoteLanOccup", "5%", true, 0},
      {"no route flap entry", [&](Scenario& s) { s.routeFlapStep = typed("10mS"); },
       RunErrorKind::kInvalidIndex, "routeflap", "10mS", true, 0},
      {"no link failure entry", [&](Scenario& s) { s.linkFailureDuration = typed("Auto2"); },
       RunErrorKind::kInvalidIndex, "linkfail", "Auto2", true, 1},
      // Numbers beyond what the run's arithmetic can hold.
      {"occupancy beyond a double", [](Scenario& s) { s.localLanOccupancyPct = "1e309"; },
       RunErrorKind::kOverflow, "LocalLanOccup", "1e309", true, 0},
      {"LAN load beyond a double", [](Scenario& s) { s.localLanOccupancyPct = "1e307"; },
       RunErrorKind::kOverflow, "LocalLanOccup", "1e307", true, 0},
      {"access queue beyond range", [](Scenario& s) { s.localAccessOccupancyPct = "1e303"; },
       RunErrorKind::kOverflow, "LocalAccOccup", "1e303", true, 0},
      {"base delay beyond range", [](Scenario& s) { s.coreDelayMs = "-1e301"; },
       RunErrorKind::kOverflow, "Base_Delay", "-1e301", true, 0},
      {"core loss beyond a double", [](Scenario& s) { s.coreLossPct = "1e999%"; },
       RunErrorKind::kOverflow, "CoreLossRate", "1e999%", true, 0},
      {"flap interval in packets", [](Scenario& s) { s.routeFlapIntervalS = "1e307"; },
       RunErrorKind::kOverflow, "routeflapinterval", "1e307", true, 0},
      {"failure interval in packets", [](Scenario& s) { s.linkFailureIntervalS = "-1e307"; },
       RunErrorKind::kOverflow, "linkfailinterval", "-1e307", true, 1},
      {"zoom of zero", [](Scenario& s) { s.zoom = 0; }, RunErrorKind::kOverflow, "hscale", "0",
       true, 2},
      {"jitter beyond range", [](Scenario& s) { s.coreJitterMs = "2e300"; },
       RunErrorKind::kOverflow, "Jitter", "2e300", true, 2},
  };
  // Note the kinds that are not type mismatches: "2.5" calls is an overflow, an access occupancy
  // of −1 a division by zero, and a flap interval of 1e307 overflows since 1e307 × 50 packets
  // exceeds the largest double.
  for (const SetUpErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario;
    c.change(scenario);
    // Two draws are scripted so errors after either draw can be reached; drawsTaken then shows
    // where set-up stopped.
    ScriptedRandomSource random({0.5f, 0.5f});
    LogEvents log;
    try {
      setUpRun<DrawSource>(scenario, classicCallLength(scenario.zoom), random, log.creator());
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      // Kinds are compared through their words so a failing case prints readable names.
      EXPECT_EQ(runErrorKindWords(error.kind()), runErrorKindWords(c.kind));
      EXPECT_EQ(error.controlName(), c.control);
      EXPECT_EQ(error.offendingText(), c.text);
    }
    // Closing the log after an error is the run's part, not set-up's.
    const std::vector<std::string> events =
        c.logCreated ? std::vector<std::string>{"create"} : std::vector<std::string>{};
    // Set-up never closes the log, so at most the single create event is expected.
    EXPECT_EQ(log.events, events);
    EXPECT_EQ(random.drawsTaken(), c.draws);
  }
}

TEST(SetUpRun, TypeMismatchNamesTheSettingForTheUser) {
  Scenario scenario;
  scenario.localLanOccupancyPct = "12abc";
  // No draws are scripted because the LAN occupancy error comes before the first draw.
  ScriptedRandomSource random({});
  LogEvents log;
  try {
    setUpRun<DrawSource>(scenario, classicCallLength(scenario.zoom), random, log.creator());
    FAIL() << "no error";
  } catch (const RunError& error) {
    // The message joins the kind's words, the setting's name for the user, the control name and
    // the quoted text.
    EXPECT_STREQ(error.what(),
                 "Type mismatch: Local LAN occupancy (LocalLanOccup) is not a number: \"12abc\"");
  }
}

// Log creation comes before the first draw, and the callback's RunError reaches the caller with
// its kind kept.
TEST(SetUpRun, LogThatCannotBeCreatedStopsBeforeAnyDraw) {
  ScriptedRandomSource random({});
  LogEvents log;
  log.failOnCreate = true;
  try {
    setUpRun<DrawSource>(Scenario{}, classicCallLength(Scenario{}.zoom), random, log.creator());
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), RunErrorKind::kFileError);
  }
  EXPECT_EQ(log.events, std::vector<std::string>{"create"});
  EXPECT_EQ(random.drawsTaken(), 0u);
}

}  // namespace
}  // namespace linkwright
