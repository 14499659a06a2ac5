#include "metrics/loss_run_counters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace linkwright {
namespace {

// A stretch of packets: `count` good ones, or impaired ones.
struct Stretch {
  int count;
  bool impaired;
};

constexpr Stretch good(int count) {
  return {count, false};
}
constexpr Stretch bad(int count) {
  return {count, true};
}

void feed(LossRunCounters& counters, std::initializer_list<Stretch> stretches) {
  for (const Stretch& s : stretches) {
    for (int i = 0; i < s.count; ++i) counters.recordPacket(s.impaired);
  }
}

struct Counts {
  std::int32_t totalPackets, c11, c13, c14, c22, c23, c33;
};

struct RunCase {
  std::string_view name;
  std::initializer_list<Stretch> packets;
  std::int64_t lostCount;
  Counts after;  // after finish
  LossRunResult result;
};

TEST(LossRunCountersTest, FinishedRuns) {
  const RunCase cases[] = {
      {"worked example of 73 packets",
       {good(20), bad(1), good(20), bad(1), good(3), bad(2), good(20), bad(1), good(5)},
       5,
       {73, 65, 2, 1, 2, 1, 1},
       {1.0 / 68, 3.0 / 7, 3.5, 34}},
      {"no impaired packet", {good(100)}, 0, {100, 100, 0, 0, 0, 0, 0}, {0, 0, 0, 100}},
      // 16 good packets are a short run, 17 a long one.
      {"16 good then a loss",
       {good(16), bad(1), good(3)},
       1,
       {20, 3, 0, 0, 15, 1, 0},
       {0, 0, 0, 20}},
      {"17 good then a loss",
       {good(17), bad(1), good(3)},
       1,
       {21, 20, 1, 0, 0, 0, 0},
       {0, 1, 1, 21}},
      {"ends on a loss",
       {good(20), bad(1), good(20), bad(1)},
       2,
       {42, 40, 1, 1, 0, 0, 0},
       {1.0 / 42, 1, 1, 42}},
      // The state starts at 0 and the first loss makes it 1, so the next
      // loss after a long run counts in c14.
      {"impaired first packet",
       {bad(1), good(20), bad(1), good(10)},
       2,
       {32, 30, 0, 1, 0, 0, 1},
       {1.0 / 31, 0, 0, 32}},
      // More than 100 lost and no long run before them: one burst.
      {"150 lost", {bad(150)}, 150, {150, 1, 1, 0, 0, 0, 150}, {0, 1.0 / 151, 151, 2}},
      {"101 lost", {bad(101)}, 101, {101, 1, 1, 0, 0, 0, 101}, {0, 1.0 / 102, 102, 2}},
      {"100 lost", {bad(100)}, 100, {100, 1, 0, 0, 0, 0, 100}, {0, 0, 0, 100}},
      {"50 lost", {bad(50)}, 50, {50, 1, 0, 0, 0, 0, 50}, {0, 0, 0, 50}},
      // Discards are impaired but do not count toward the 100.
      {"80 lost and 300 discarded", {bad(380)}, 80, {380, 1, 0, 0, 0, 0, 380}, {0, 0, 0, 380}},
      {"no packet", {}, 0, {0, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    LossRunCounters counters;
    feed(counters, c.packets);
    const LossRunResult result = counters.finish(c.lostCount);

    EXPECT_EQ(counters.totalPackets, c.after.totalPackets);
    EXPECT_EQ(counters.c11, c.after.c11);
    EXPECT_EQ(counters.c13, c.after.c13);
    EXPECT_EQ(counters.c14, c.after.c14);
    EXPECT_EQ(counters.c22, c.after.c22);
    EXPECT_EQ(counters.c23, c.after.c23);
    EXPECT_EQ(counters.c33, c.after.c33);
    EXPECT_EQ(result.gapLossFraction, c.result.gapLossFraction);
    EXPECT_EQ(result.burstLossFraction, c.result.burstLossFraction);
    EXPECT_EQ(result.burstLengthPackets, c.result.burstLengthPackets);
    EXPECT_EQ(result.gapLengthPackets, c.result.gapLengthPackets);
  }
}

TEST(LossRunCountersTest, WorkedExampleStateAfterEachLoss) {
  struct Step {
    Stretch before;  // good packets before the loss
    std::int32_t state, c11, c13, c14, c22, c23, c33;
  };
  const Step steps[] = {
      {good(20), 1, 20, 1, 0, 0, 0, 0},  // 21st packet
      {good(20), 1, 40, 1, 1, 0, 0, 0},  // 42nd
      {good(3), 2, 40, 1, 1, 2, 1, 0},   // 46th
      {good(0), 3, 40, 1, 1, 2, 1, 1},   // 47th
      {good(20), 1, 60, 2, 1, 2, 1, 1},  // 68th
  };
  LossRunCounters counters;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "after " << s.before.count << " good and a loss");
    feed(counters, {s.before, bad(1)});
    EXPECT_EQ(counters.lossRunState, s.state);
    EXPECT_EQ(counters.c11, s.c11);
    EXPECT_EQ(counters.c13, s.c13);
    EXPECT_EQ(counters.c14, s.c14);
    EXPECT_EQ(counters.c22, s.c22);
    EXPECT_EQ(counters.c23, s.c23);
    EXPECT_EQ(counters.c33, s.c33);
    EXPECT_EQ(counters.goodRunLength, 0);
  }
}

// Over a long mixed run the counters account for every packet after each one.
TEST(LossRunCountersTest, CountersAccountForEveryPacket) {
  LossRunCounters counters;
  std::uint32_t state = 12345;
  std::int32_t impaired = 0;
  std::int32_t played = 0;
  for (std::int32_t packet = 1; packet <= 20000; ++packet) {
    state = state * 1664525u + 1013904223u;
    // Bursty: the loss chance depends on the previous packet's fate.
    const std::uint32_t threshold = counters.goodRunLength == 0 && packet > 1 ? 40u : 3u;
    const bool isImpaired = (state >> 24) % 100 < threshold;
    counters.recordPacket(isImpaired);
    (isImpaired ? impaired : played) += 1;
    ASSERT_EQ(counters.c13 + counters.c14 + counters.c23 + counters.c33, impaired) << packet;
    ASSERT_EQ(counters.c11 + counters.c22 + counters.c23 + counters.goodRunLength, played)
        << packet;
    ASSERT_EQ(counters.totalPackets + counters.goodRunLength, packet) << packet;
  }
  EXPECT_GT(counters.c13, 0);
  EXPECT_GT(counters.c14, 0);
  EXPECT_GT(counters.c23, 0);
  EXPECT_GT(counters.c33, 0);
}

}  // namespace
}  // namespace linkwright
