/*
 * These tests cover three things: nearestRankPercentile against hand-worked tables and against
 * sorted copies of large tables, the banding of a mean delay by g114BandOf, and
 * DelayBudgetRecorder. The recorder tests check how a packet's outcome and run parameters split
 * into parts, and that figures count played packets only. They also cover figures taken from a
 * given played packet onward, merging with add, and clear. The helpers parameters() and packet()
 * build packets whose delay is 127 ms plus the local LAN and core jitter they are given, so each
 * expected figure can be worked by hand.
 */
#include "metrics/delay_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace linkwright {
namespace {

// The k-th smallest of 1..n is k, so an expected percentile here equals its rank.
std::vector<double> oneTo(int n) {
  std::vector<double> values;
  for (int i = 1; i <= n; ++i) values.push_back(i);
  return values;
}

// Nearest rank picks a stored value and never interpolates. For four values at p50 the rank is
// ceil(0.5 * 4) = 2, so 20 is expected, not the mean 25.
TEST(NearestRankPercentile, SmallTables) {
  const struct {
    std::string_view name;
    std::vector<double> values;
    int percent;
    double expected;
  } cases[] = {
      {"one value is every percentile", {7.5}, 95, 7.5},
      {"median of five is the third", {50, 10, 40, 30, 20}, 50, 30},
      {"median of four is the second, not a mean", {40, 10, 30, 20}, 50, 20},
      {"p95 of five is the largest", {10, 50, 30, 40, 20}, 95, 50},
      // 0.95 * 20 in doubles is not exactly 19: the rank must still be 19.
      {"p95 of twenty is the nineteenth", oneTo(20), 95, 19},
      {"p95 of a hundred is the ninety-fifth", oneTo(100), 95, 95},
      {"p95 of 101 rounds the rank up", oneTo(101), 95, 96},
      {"p100 is the maximum", {9, 1, 2, 2}, 100, 9},
      {"p1 of a hundred is the smallest", oneTo(100), 1, 1},
      {"ties", {5, 6, 5, 5}, 50, 5},
      {"negative values", {-3, -1, -2}, 50, -2},
  };
  // The percentile is taken from an unsorted table, so the function must find the ranked value
  // without the input being in order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nearestRankPercentile(c.values, c.percent), c.expected);
  }
}

// Tables large enough to be searched where a sample of them says the
// percentile lies, shaped as delays are: spikes of equal values, a long tail,
// values packed closer than the search's buckets, and a sample that misleads.
// Each percentile against a sorted copy.
TEST(NearestRankPercentile, LargeTablesAgreeWithSorting) {
  // A fixed seed keeps every table, and so any failure, the same from run to run.
  std::mt19937 engine(17);
  std::uniform_real_distribution<double> unit(0, 1);
  const struct {
    std::string_view name;
    std::function<double(std::size_t)> value;
  } shapes[] = {
      {"spread", [&](std::size_t) { return 200 * unit(engine); }},
      {"a spike and a tail",
       [&](std::size_t) { return unit(engine) < 0.9 ? 16.0 : 16 + 30 * unit(engine); }},
      {"two spikes", [&](std::size_t) { return unit(engine) < 0.5 ? 0.0 : 50.0; }},
      {"packed under one bucket",
       [&](std::size_t) { return 100 + 1e-9 * unit(engine) * (unit(engine) < 0.01 ? 1e9 : 1); }},
      {"geometric", [&](std::size_t) { return std::pow(10.0, -12 * unit(engine)); }},
      {"huge and tiny",
       [&](std::size_t) {
         // Values from near the largest negative magnitude to below 1e-300 put the table's spread
         // close to the limits of a double.
         return unit(engine) < 0.5 ? -1e300 * unit(engine) : 1e-300 * unit(engine);
       }},
      // The sample takes every 16th value: here all of them are 0, and
      // nothing else is.
      {"sample misleads", [&](std::size_t i) { return i % 16 == 0 ? 0.0 : 100 + unit(engine); }},
  };
  for (const auto& shape : shapes) {
    for (const std::size_t n :
         {std::size_t{257}, std::size_t{600}, std::size_t{5000}, std::size_t{51375}}) {
      SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(n) + " values");
      std::vector<double> values(n);
      // Values are made in index order because "sample misleads" picks its zeros by index.
      for (std::size_t i = 0; i < n; ++i) values[i] = shape.value(i);
      std::vector<double> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      for (const int percent : {1, 5, 50, 95, 99, 100}) {
        // This is the nearest rank in integers, ceil(percent * n / 100), free of the rounding the
        // small tables guard against. For n = 257 at p95: (24415 + 99) / 100 = 245, the ceiling of
        // 244.15.
        const std::size_t rank = (static_cast<std::size_t>(percent) * n + 99) / 100;
        EXPECT_EQ(nearestRankPercentile(values, percent), sorted[rank - 1]) << percent;
      }
    }
  }
}

// 150 and 400 belong to the lower band, the smallest step above each moves up a band, and NaN
// falls in the worst band.
TEST(G114Band, BandsOfTheMeanDelay) {
  const struct {
    double delayMs;
    G114Band band;
    std::string_view word;
  } cases[] = {
      {0, G114Band::kAcceptable, "acceptable"},
      {150, G114Band::kAcceptable, "acceptable"},
      {150.000001, G114Band::kCaution, "caution"},
      {400, G114Band::kCaution, "caution"},
      {400.000001, G114Band::kUnacceptable, "unacceptable"},
      {std::numeric_limits<double>::quiet_NaN(), G114Band::kUnacceptable, "unacceptable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delayMs);
    EXPECT_EQ(g114BandOf(c.delayMs), c.band);
    EXPECT_EQ(g114Word(g114BandOf(c.delayMs)), c.word);
  }
}

// The fixed parts are 50 + 16 + 5 + 40 = 111 ms. With the 16 ms local access set by packet(),
// every played packet starts at 127 ms.
RunParameters parameters() {
  RunParameters p;
  p.coreDelayMs = 50;
  p.localVoiceSerializationDelay = 16;
  p.codecDelay = 5;
  p.jitterBufferDelay = 40;
  return p;
}

// A packet whose parts add up: only the local LAN and the core jitter vary.
PacketOutcome packet(PacketFate fate, double localLanMs, double coreJitterMs) {
  PacketOutcome outcome;
  outcome.fate = fate;
  outcome.localLanMs = localLanMs;
  outcome.localAccessMs = 16;
  outcome.coreJitter = coreJitterMs;
  // For packet(kPlayed, 10, 3) this gives 127 + 10 + 3 = 140 ms.
  outcome.loggedDelay = 50 + 16 + localLanMs + 16 + coreJitterMs + 5 + 40;
  return outcome;
}

TEST(DelayBudgetRecorder, PartsOfAPacketInPathOrder) {
  PacketOutcome outcome;
  outcome.localLanMs = 3;
  outcome.localAccessMs = 4;
  outcome.remoteAccessMs = 6;
  outcome.remoteLanMs = 7;
  outcome.pathVariationMs = 8;
  outcome.drainHoldMs = 9;
  outcome.coreJitter = 10;
  outcome.flapOffset = 11;
  RunParameters p;
  p.coreDelayMs = 1;
  p.localVoiceSerializationDelay = 2;
  p.codecDelay = 12;
  p.jitterBufferDelay = 13;
  // Each part gets a distinct value, so any two parts swapped in the output would show. The
  // expected order runs through core delay, serialization, local LAN, local access, remote access,
  // remote LAN, path variation, drain hold, core jitter, flap offset, codec and jitter buffer.
  const DelayParts expected{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13};
  EXPECT_EQ(delayPartsOf(outcome, p), expected);
  // Each table entry's part equals its position, which lets figures->parts be indexed by
  // static_cast<std::size_t>(part) as the later tests do.
  for (std::size_t i = 0; i < kDelayPartCount; ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kDelayPartTable[i].part), i);
  }
}

TEST(DelayBudgetRecorder, FiguresOverPlayedPacketsOnly) {
  DelayBudgetRecorder recorder;
  const RunParameters p = parameters();
  recorder.record(packet(PacketFate::kPlayed, 0, 1), p);
  // Lost and discarded packets carry 500 ms parts that would pull every figure up if they were
  // counted.
  recorder.record(packet(PacketFate::kLost, 500, 500), p);
  recorder.record(packet(PacketFate::kPlayed, 10, 3), p);
  recorder.record(packet(PacketFate::kDiscarded, 500, 500), p);
  recorder.record(packet(PacketFate::kPlayed, 2, 2), p);
  ASSERT_EQ(recorder.playedPackets(), 3u);

  const auto figures = recorder.figures();
  ASSERT_TRUE(figures.has_value());
  EXPECT_EQ(figures->playedPackets, 3);
  // Delays 128, 140 and 131 ms.
  EXPECT_DOUBLE_EQ(figures->mouthToEar.meanMs, 133);
  // Over three delays, p50 has rank ceil(1.5) = 2, which is 131. p95 has rank ceil(2.85) = 3,
  // which is 140.
  EXPECT_EQ(figures->mouthToEar.p50Ms, 131);
  EXPECT_EQ(figures->mouthToEar.p95Ms, 140);
  EXPECT_EQ(figures->mouthToEar.maxMs, 140);
  EXPECT_EQ(figures->g114, G114Band::kAcceptable);

  const auto part = [&](DelayPart which) {
    return figures->parts[static_cast<std::size_t>(which)];
  };
  // The local LAN values are 0, 10 and 2: mean 4, and p95 at rank 3 is 10.
  EXPECT_DOUBLE_EQ(part(DelayPart::kLocalLan).meanMs, 4);
  EXPECT_EQ(part(DelayPart::kLocalLan).p95Ms, 10);
  EXPECT_DOUBLE_EQ(part(DelayPart::kCoreJitter).meanMs, 2);
  EXPECT_EQ(part(DelayPart::kCoreJitter).p95Ms, 3);
  EXPECT_EQ(part(DelayPart::kCoreDelay).meanMs, 50);
  EXPECT_EQ(part(DelayPart::kJitterBuffer).p95Ms, 40);
  // packet() never sets the remote LAN, and its figures are expected to be zero.
  EXPECT_EQ(part(DelayPart::kRemoteLan).meanMs, 0);

  // packet() makes the logged delay equal the sum of its parts, so the part means must add up to
  // the mouth-to-ear mean, up to floating rounding.
  double sumOfMeans = 0;
  for (const PartFigures& each : figures->parts) sumOfMeans += each.meanMs;
  EXPECT_NEAR(sumOfMeans, figures->mouthToEar.meanMs, 1e-9);
}

TEST(DelayBudgetRecorder, NoPlayedPacketGivesNoFigures) {
  DelayBudgetRecorder recorder;
  // An empty recorder and one holding only lost or discarded packets both give no figures.
  EXPECT_FALSE(recorder.figures().has_value());
  recorder.record(packet(PacketFate::kLost, 0, 0), parameters());
  recorder.record(packet(PacketFate::kDiscarded, 0, 0), parameters());
  EXPECT_FALSE(recorder.figures().has_value());
}

// One recorder over two runs: each run's figures from where it began, and
// the whole from another recorder that takes them all.
TEST(DelayBudgetRecorder, RunsFromTheirFirstPacketAndTogether) {
  const RunParameters p = parameters();
  DelayBudgetRecorder recorder;
  recorder.record(packet(PacketFate::kPlayed, 0, 0), p);  // 127 ms
  // This is 1: the played count before the second packet, used as the start index for figuresFrom.
  const std::size_t second = recorder.playedPackets();
  recorder.record(packet(PacketFate::kPlayed, 300, 0), p);  // 427 ms
  recorder.record(packet(PacketFate::kPlayed, 100, 0), p);  // 227 ms

  const auto first = recorder.figuresFrom(0);
  const auto later = recorder.figuresFrom(second);
  ASSERT_TRUE(first && later);
  EXPECT_EQ(later->playedPackets, 2);
  // (427 + 227) / 2 = 327, which is in the caution band. p50 of two is rank 1, the smaller value,
  // 227.
  EXPECT_DOUBLE_EQ(later->mouthToEar.meanMs, 327);
  EXPECT_EQ(later->mouthToEar.p50Ms, 227);
  EXPECT_EQ(later->g114, G114Band::kCaution);
  // A start equal to the played count leaves no packet, so there are no figures.
  EXPECT_FALSE(recorder.figuresFrom(3).has_value());

  DelayBudgetRecorder all;
  // Adding the same recorder twice doubles every packet: six played, with the mean and maximum
  // unchanged.
  all.add(recorder);
  all.add(recorder);
  const auto together = all.figures();
  ASSERT_TRUE(together.has_value());
  EXPECT_EQ(together->playedPackets, 6);
  EXPECT_DOUBLE_EQ(together->mouthToEar.meanMs, first->mouthToEar.meanMs);
  EXPECT_EQ(together->mouthToEar.maxMs, 427);

  // After the source recorder is cleared, `all` still holds its six packets.
  recorder.clear();
  EXPECT_EQ(recorder.playedPackets(), 0u);
  EXPECT_EQ(all.playedPackets(), 6u);
}

// The parts a run's parameters fix change from run to run; their figures
// count each run's value once for each of its played packets.
TEST(DelayBudgetRecorder, FixedPartsOfRunsWithDifferentParameters) {
  RunParameters near = parameters();
  RunParameters far = parameters();
  far.coreDelayMs = 400;
  far.jitterBufferDelay = 0;
  DelayBudgetRecorder recorder;
  // Three played packets under near, then a lost one and a played one under far. The lost packet
  // must not add a fixed part.
  for (int i = 0; i < 3; ++i) recorder.record(packet(PacketFate::kPlayed, 0, 0), near);
  recorder.record(packet(PacketFate::kLost, 0, 0), far);
  recorder.record(packet(PacketFate::kPlayed, 0, 0), far);

  const auto part = [](const DelayFigures& figures, DelayPart which) {
    return figures.parts[static_cast<std::size_t>(which)];
  };
  const auto all = recorder.figures();
  ASSERT_TRUE(all.has_value());
  // Core delay over four packets is (150 + 400) / 4 = 137.5. p95 has rank ceil(3.8) = 4, the 400.
  EXPECT_DOUBLE_EQ(part(*all, DelayPart::kCoreDelay).meanMs, (3 * 50 + 400) / 4.0);
  EXPECT_EQ(part(*all, DelayPart::kCoreDelay).p95Ms, 400);
  // The jitter buffer values are 40, 40, 40 and 0: mean 30, and p95 at rank 4 is 40.
  EXPECT_DOUBLE_EQ(part(*all, DelayPart::kJitterBuffer).meanMs, 30);
  EXPECT_EQ(part(*all, DelayPart::kJitterBuffer).p95Ms, 40);
  EXPECT_EQ(part(*all, DelayPart::kCodec).meanMs, 5);

  // From played packet 3 on, only the far packet remains, so its fixed parts alone are seen.
  const auto last = recorder.figuresFrom(3);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(part(*last, DelayPart::kCoreDelay).meanMs, 400);
  EXPECT_EQ(part(*last, DelayPart::kJitterBuffer).p95Ms, 0);

  // Taken into another recorder after a run of its own, the stretches keep
  // their packets.
  DelayBudgetRecorder other;
  // other has one far packet ahead of the four it takes from the recorder. Core delay is then (150
  // + 800) / 5 = 190, and figuresFrom(1) skips other's own packet.
  other.record(packet(PacketFate::kPlayed, 0, 0), far);
  other.add(recorder);
  const auto merged = other.figures();
  ASSERT_TRUE(merged.has_value());
  EXPECT_DOUBLE_EQ(part(*merged, DelayPart::kCoreDelay).meanMs, (3 * 50 + 2 * 400) / 5.0);
  EXPECT_EQ(part(*other.figuresFrom(1), DelayPart::kCoreDelay).meanMs,
            part(*all, DelayPart::kCoreDelay).meanMs);
}

// A long run whose delays are all alike but for a few that a sample of
// them can miss: the largest and the percentiles are still exact.
TEST(DelayBudgetRecorder, RareOutliersInALongRun) {
  DelayBudgetRecorder recorder;
  const RunParameters p = parameters();
  for (int i = 0; i < 4000; ++i) {
    // Packet 1 gets 300 ms, and the 80 packets with i % 50 == 3 get 10 ms. That leaves 3919 of the
    // 4000 packets at 127 ms, so p50 (rank 2000) and p95 (rank 3800) are 127 while the maximum is
    // 427.
    const double localLanMs = i == 1 ? 300 : (i % 50 == 3 ? 10 : 0);
    recorder.record(packet(PacketFate::kPlayed, localLanMs, 0), p);
  }
  const auto figures = recorder.figures();
  ASSERT_TRUE(figures.has_value());
  EXPECT_EQ(figures->mouthToEar.maxMs, 127 + 300);
  EXPECT_EQ(figures->mouthToEar.p50Ms, 127);
  EXPECT_EQ(figures->mouthToEar.p95Ms, 127);
  const PartFigures lan = figures->parts[static_cast<std::size_t>(DelayPart::kLocalLan)];
  EXPECT_DOUBLE_EQ(lan.meanMs, (300 + 80 * 10) / 4000.0);
  EXPECT_EQ(lan.p95Ms, 0);
}

TEST(DelayBudgetRecorder, MeanAbove400IsUnacceptable) {
  DelayBudgetRecorder recorder;
  // 127 + 300 = 427 ms, above 400.
  recorder.record(packet(PacketFate::kPlayed, 300, 0), parameters());
  ASSERT_TRUE(recorder.figures());
  EXPECT_EQ(recorder.figures()->g114, G114Band::kUnacceptable);
}

}  // namespace
}  // namespace linkwright
