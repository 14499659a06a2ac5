#include "engine/packet_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/call_length.h"
#include "engine/jitter_buffer_emulator.h"
#include "engine/packet_loop.h"
#include "engine/run_set_up.h"
#include "metrics/packet_metrics.h"
#include "output/plot_call_length.h"

namespace linkwright {
namespace {

std::vector<std::int64_t> secondMarks(std::int64_t packets, Milliseconds interval) {
  std::vector<std::int64_t> marks;
  for (std::int64_t index = 1; index <= packets; ++index) {
    if (startsSecond(index, interval)) marks.push_back(index);
  }
  return marks;
}

TEST(PacketTiming, SecondMarksFollowElapsedTime) {
  struct Case {
    double intervalMs;
    std::int64_t packets;
    std::vector<std::int64_t> marks;
  };
  // A mark at the packet whose send time reaches the next whole second,
  // whether or not a packet falls on it.
  const Case cases[] = {
      {20, 160, {50, 100, 150}}, {10, 310, {100, 200, 300}}, {30, 110, {34, 67, 100}},
      {40, 80, {25, 50, 75}},    {60, 55, {17, 34, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intervalMs);
    EXPECT_EQ(secondMarks(c.packets, Milliseconds(c.intervalMs)), c.marks);
  }
}

TEST(PacketTiming, ClassicCallKeepsItsDuration) {
  struct Case {
    double intervalMs;
    double packets;
    float stepTwips;
  };
  // 10275 twips at a zoom of 50: 2055 packets of 20 ms, 41.1 s at any interval.
  const Case cases[] = {
      {20, 2055, 5.0f}, {10, 4110, 2.5f}, {30, 1370, 7.5f}, {40, 1027.5, 10.0f}, {60, 685, 15.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intervalMs);
    const Milliseconds interval(c.intervalMs);
    EXPECT_EQ(packetCount(classicCallLength(50), interval), c.packets);
    EXPECT_EQ(packetStepTwips(50, interval), c.stepTwips);
    EXPECT_EQ(callDuration(wholePackets(classicCallLength(50), interval), interval).count(),
              c.intervalMs == 40 ? 41.08 : 41.1);
  }
}

TEST(PacketTiming, LengthsInMsOfTheInterval) {
  EXPECT_EQ(packetsToMs(3, Milliseconds(20)), 60);
  EXPECT_EQ(packetsToMs(2, Milliseconds(30)), 60);
  EXPECT_EQ(packetsToMs(7, Milliseconds(60)), 420);
  EXPECT_EQ(packetsToMs(2.5, Milliseconds(40)), 100);
}

// A codec of this test's own: G.711PLC's constants, its packets carrying
// 30 ms of voice.
constexpr CodecRow kThirtyMsCodec = [] {
  CodecRow row = *findCodec(7111);
  row.text = "test 30 ms";
  row.id = 9030;
  row.delayMs = 30;
  row.frameMs = 30;
  return row;
}();

struct LoopRun {
  std::int64_t packets = 0;
  std::vector<std::int64_t> marks;
  RunResults results;
};

// The opening scenario's path with `codec`'s constants and interval, over
// the classic call.
LoopRun runAt(const CodecRow& codec) {
  RandomSource random;
  RunSetUp setUp = setUpRun(Scenario{}, classicCallLength(Scenario{}.zoom), random, [] {});
  RunParameters& p = setUp.parameters;
  setCodec(p, codec, Milliseconds(codec.frameMs));
  p.packetCount = packetCount(classicCallLength(Scenario{}.zoom), p.packetInterval);
  JitterBufferEmulator jitterBuffer(p.bufferSize, p.earlyThreshold, p.lateThreshold,
                                    p.nominalDelay);
  PacketMetrics metrics(p, false, nullptr);
  LoopRun run;
  const PacketCounters counters =
      runPacketLoop(setUp, random, jitterBuffer, [&](const PacketOutcome& packet) {
        ++run.packets;
        if (packet.startsSecond) run.marks.push_back(packet.index);
        metrics.record(packet);
      });
  EXPECT_EQ(counters.packets(), run.packets);
  run.results = metrics.finish(jitterBuffer, counters);
  return run;
}

TEST(PacketTiming, EngineRunsAtThirtyMsThroughACodecRow) {
  const LoopRun classic = runAt(*findCodec(7111));
  const LoopRun thirty = runAt(kThirtyMsCodec);
  // The same 41.1 s call: two thirds of the packets, a mark each second.
  EXPECT_EQ(classic.packets, 2055);
  EXPECT_EQ(thirty.packets, 1370);
  ASSERT_EQ(classic.marks.size(), 41u);
  ASSERT_EQ(thirty.marks.size(), 41u);
  EXPECT_EQ(thirty.marks.front(), 34);
  EXPECT_EQ(thirty.marks[2], 100);
  EXPECT_EQ(thirty.marks.back(), 1367);
  // No loss at the opening values: one gap as long as the call, in ms.
  EXPECT_EQ(classic.results.figures.gapLengthMs, 41100);
  EXPECT_EQ(thirty.results.figures.gapLengthMs, 41100);
  EXPECT_EQ(thirty.results.packetInterval, Milliseconds(30));
}

TEST(PacketTiming, CodecDelayMovesWithTheInterval) {
  RunParameters p;
  const CodecRow& codec = *findCodec(7291);
  setCodec(p, codec, Milliseconds(20));
  EXPECT_EQ(p.codecDelay, 20);
  setCodec(p, codec, Milliseconds(40));
  EXPECT_EQ(p.codecDelay, 40);
  EXPECT_EQ(p.packetInterval, Milliseconds(40));
  setCodec(p, codec, Milliseconds(10));
  EXPECT_EQ(p.codecDelay, 10);
}

}  // namespace
}  // namespace linkwright
