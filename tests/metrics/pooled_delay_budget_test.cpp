#include "metrics/pooled_delay_budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace linkwright {
namespace {

// A run of `packets` played packets: spread, skewed, constant and coarse
// columns, and fixed parts that change within the run when `paramsChange`.
// `alsoTo` takes each packet as it comes, and every 50th packet lost besides.
DelayBudgetRecorder syntheticRun(std::mt19937& random, int packets, bool paramsChange,
                                 PooledDelayBudget* alsoTo = nullptr) {
  std::normal_distribution<double> spread(150, 12);
  std::exponential_distribution<double> skewed(0.2);
  std::uniform_int_distribution<int> coarse(0, 4);
  RunParameters parameters;
  parameters.coreDelayMs = 40;
  parameters.localVoiceSerializationDelay = 1.25;
  parameters.codecDelay = 25;
  parameters.jitterBufferDelay = 60;
  DelayBudgetRecorder run;
  for (int i = 0; i < packets; ++i) {
    if (paramsChange && i == packets / 3) parameters.jitterBufferDelay = 80;
    PacketOutcome packet;
    packet.loggedDelay = spread(random);
    packet.localLanMs = skewed(random);
    packet.localAccessMs = 0.125 * coarse(random);
    packet.remoteAccessMs = 3.5;  // never varies
    packet.remoteLanMs = -skewed(random);
    packet.pathVariationMs = spread(random) - 150;
    packet.drainHoldMs = i % 7 == 0 ? skewed(random) : 0;
    packet.coreJitter = skewed(random) * 1e-3;
    packet.flapOffset = i % 100 == 0 ? 250 : 0;
    run.record(packet, parameters);
    if (alsoTo != nullptr) {
      alsoTo->record(packet, parameters);
      if (i % 50 == 0) alsoTo->record({.index = i, .fate = PacketFate::kLost}, parameters);
    }
  }
  return run;
}

void expectSameFigures(const DelayFigures& pooled, const DelayFigures& exact, double within) {
  EXPECT_EQ(pooled.playedPackets, exact.playedPackets);
  // Means and the maximum are the same numbers, bit for bit.
  EXPECT_EQ(pooled.mouthToEar.meanMs, exact.mouthToEar.meanMs);
  EXPECT_EQ(pooled.mouthToEar.maxMs, exact.mouthToEar.maxMs);
  EXPECT_NEAR(pooled.mouthToEar.p50Ms, exact.mouthToEar.p50Ms, within);
  EXPECT_NEAR(pooled.mouthToEar.p95Ms, exact.mouthToEar.p95Ms, within);
  for (std::size_t i = 0; i < kDelayPartCount; ++i) {
    SCOPED_TRACE(kDelayPartTable[i].key);
    EXPECT_EQ(pooled.parts[i].meanMs, exact.parts[i].meanMs);
    EXPECT_NEAR(pooled.parts[i].p95Ms, exact.parts[i].p95Ms, within);
  }
  EXPECT_EQ(pooled.g114, exact.g114);
}

TEST(PooledDelayBudget, OneRunIsExact) {
  std::mt19937 random(1);
  const DelayBudgetRecorder run = syntheticRun(random, 5003, true);
  PooledDelayBudget pooled;
  pooled.add(run);
  expectSameFigures(*pooled.figures(), *run.figures(), 0);
}

TEST(PooledDelayBudget, ManyRunsHaveExactMeansAndPercentilesWithinAThousandthOfAMs) {
  std::mt19937 random(2);
  PooledDelayBudget pooled;
  DelayBudgetRecorder all;
  for (int run = 0; run < 40; ++run) {
    // Runs of odd lengths, so that the sums' lanes do not line up with runs.
    const DelayBudgetRecorder one = syntheticRun(random, 997 + run, run % 3 == 0);
    pooled.add(one);
    all.add(one);
  }
  expectSameFigures(*pooled.figures(), *all.figures(), 0.001);
  // Half a bin is the bound the histogram gives.
  EXPECT_NEAR(pooled.figures()->mouthToEar.p95Ms, all.figures()->mouthToEar.p95Ms,
              PooledDelayBudget::kBinWidthMs / 2);
}

TEST(PooledDelayBudget, RunsTakenPacketByPacketGiveTheFiguresOfRunsTakenWhole) {
  for (const int runs : {1, 3}) {
    SCOPED_TRACE(runs);
    std::mt19937 random(3);
    PooledDelayBudget whole;
    PooledDelayBudget byPacket;
    for (int run = 0; run < runs; ++run) {
      const DelayBudgetRecorder one = syntheticRun(random, 2001 + run, run == 0, &byPacket);
      whole.add(one);
      byPacket.endRun(one.figures());
    }
    expectSameFigures(*byPacket.figures(), *whole.figures(), 0);
  }
}

TEST(PooledDelayBudget, NoPlayedPacketGivesNoFigures) {
  PooledDelayBudget pooled;
  EXPECT_FALSE(pooled.figures());
  pooled.add(DelayBudgetRecorder{});
  pooled.add(DelayBudgetRecorder{});
  EXPECT_FALSE(pooled.figures());
}

}  // namespace
}  // namespace linkwright
