/*
 * Tests JitterBufferEmulator, built from a buffer size, early and late thresholds and a nominal
 * delay. receive compares each packet's delay with the running average and reports whether it is
 * discarded. It also updates the early or late jitter and the peak jitter, each moving by one
 * sixteenth toward its new value, and adds every received packet's total jitter to a sum and
 * count.
 */
#include "engine/jitter_buffer_emulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace linkwright {
namespace {

struct Row {
  std::int64_t index;
  double delay;
  bool discarded;
  double average;
  double early;
  double late;
  double peak;
};

// Packet 1: deviation 4 from nominal 100 gives late 4/16 = 0.25 and peak 0.25/16. Packet 3
// deviates 32 from 98, above the threshold of 20, so it is discarded. The average still moves to
// (98·15 + 130)/16 = 100. The sum 6.0703125 is the four totals 0.25 + 0.625 + 2.609375 +
// 2.5859375.
TEST(JitterBufferEmulator, WorkedTableToTheLastDigit) {
  JitterBufferEmulator buffer(40, 20, 20, 100);
  // Packet 4 is lost and never reaches the buffer.
  const Row rows[] = {
      {1, 104, false, 104, 0, 0.25, 0.015625},
      {2, 98, false, 98, 0.375, 0.25, 0.0537109375},
      {3, 130, true, 100, 0.375, 2.234375, 0.21343994140625},
      {5, 100, false, 100, 0.3515625, 2.234375, 0.361721038818359375},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("packet " + std::to_string(row.index));
    EXPECT_EQ(buffer.receive(row.index, row.delay), row.discarded);
    EXPECT_EQ(buffer.averageDelay(), row.average);
    EXPECT_EQ(buffer.earlyJitter(), row.early);
    EXPECT_EQ(buffer.lateJitter(), row.late);
    EXPECT_EQ(buffer.peakJitter(), row.peak);
  }
  EXPECT_EQ(buffer.jitterSum(), 6.0703125);
  EXPECT_EQ(buffer.jitterCount(), 4);
  EXPECT_EQ(buffer.meanJitter(), 1.517578125);
}

// Packets 1 and 2 set the average to their own delay and are kept, even 500 ms away.
TEST(JitterBufferEmulator, FirstTwoPacketsOfTheRunAreNeverDiscarded) {
  JitterBufferEmulator buffer(40, 20, 20, 100);
  EXPECT_FALSE(buffer.receive(1, 500));
  EXPECT_EQ(buffer.averageDelay(), 500);
  EXPECT_EQ(buffer.lateJitter(), 400.0 / 16);
  EXPECT_FALSE(buffer.receive(2, 0));
  EXPECT_EQ(buffer.averageDelay(), 0);
  EXPECT_EQ(buffer.jitterCount(), 2);
}

// The direct setting goes by index, not by arrival: index 3 is judged against nominal 100,
// discarded at 21 over, and averaged in.
TEST(JitterBufferEmulator, FirstReceivedPacketAfterTwoLossesIsMeasuredAgainstNominal) {
  JitterBufferEmulator buffer(40, 20, 20, 100);
  EXPECT_TRUE(buffer.receive(3, 121));
  EXPECT_EQ(buffer.averageDelay(), (100.0 * 15 + 121) / 16);
}

TEST(JitterBufferEmulator, DeviationEqualToTheThresholdIsKept) {
  const struct {
    double delay;
    bool discarded;
  } cases[] = {{120, false}, {120.000001, true}, {80, false}, {79.999999, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    JitterBufferEmulator buffer(40, 20, 20, 100);
    buffer.receive(1, 100);
    buffer.receive(2, 100);
    EXPECT_EQ(buffer.receive(3, c.delay), c.discarded);
  }
}

TEST(JitterBufferEmulator, DisabledBufferDiscardsNothingButStillMeasures) {
  // A buffer size of 1 turns discarding off: 99900 ms over the average exceeds the 5000 ms
  // threshold yet is kept.
  JitterBufferEmulator buffer(1, 5000, 5000, 100);
  buffer.receive(1, 100);
  buffer.receive(2, 100);
  EXPECT_FALSE(buffer.receive(3, 100000));
  EXPECT_FALSE(buffer.receive(4, -100000));
  EXPECT_GT(buffer.lateJitter(), 0);
  EXPECT_GT(buffer.earlyJitter(), 0);
}

TEST(JitterBufferEmulator, DelayOnTheAverageCountsEarlyWithNoDeviation) {
  JitterBufferEmulator buffer(40, 20, 20, 100);
  // Deviation 0 goes to the early side, so early becomes 0 and late is untouched.
  buffer.receive(1, 100);  // early side, deviation 0
  buffer.receive(2, 84);   // early jitter 1
  EXPECT_EQ(buffer.earlyJitter(), 1);
  buffer.receive(3, 84);
  EXPECT_EQ(buffer.earlyJitter(), 15.0 / 16);
  EXPECT_EQ(buffer.lateJitter(), 0);
}

// Packet 1 at 116 makes late 1. Later packets at 116 deviate 0 and feed early, which stays 0, so
// the total holds at 1 while peak climbs by (1 − peak)/16 each packet.
TEST(JitterBufferEmulator, PeakJitterClimbsTowardsTheTotalAndNeverFalls) {
  JitterBufferEmulator buffer(40, 20, 20, 100);
  // Packet 1 sets late jitter to 1; packets on the average leave the total at 1.
  buffer.receive(1, 116);
  for (std::int64_t n = 2; n <= 12; ++n) buffer.receive(n, 116);
  EXPECT_EQ(buffer.lateJitter() + buffer.earlyJitter(), 1);
  EXPECT_DOUBLE_EQ(buffer.peakJitter(), 1 - std::pow(15.0 / 16, 12));

  // Slightly late packets shrink the total; once below the peak, it holds.
  std::int64_t n = 13;
  while (buffer.lateJitter() + buffer.earlyJitter() >= buffer.peakJitter()) {
    // A 0.001 ms late deviation drags late jitter, and so the total, toward 0.001.
    buffer.receive(n++, buffer.averageDelay() + 0.001);
  }
  const double peak = buffer.peakJitter();
  for (const std::int64_t last = n + 40; n < last; ++n) {
    buffer.receive(n, buffer.averageDelay() + 0.001);
  }
  EXPECT_EQ(buffer.peakJitter(), peak);
}

}  // namespace
}  // namespace linkwright
