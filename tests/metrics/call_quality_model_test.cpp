/*
 * Checks CallQualityModel, built from a codec's Ie and Bpl. recordPacket feeds one packet at a
 * time, good or impaired, into an impairment average that moves 1/64 of the way per packet, and
 * returns a running R from that average. finalScores and ratingTerms work only from the packet
 * counters and delays passed to them, so the running average never enters the final scores.
 * ratingTerms exposes each term finalScores uses, before and after clamping to 0 through 100.
 */
#include "metrics/call_quality_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace linkwright {
namespace {

TEST(CallQualityModelTest, WorkedExample) {
  const CallQualityModel model(11, 17);
  // Ie 11 + (95 − 11) × 3 / (3 + 17) = 11 + 12.6 = 23.6; with no loss only the codec's Ie remains.
  EXPECT_DOUBLE_EQ(model.effectiveImpairment(3), 23.6);
  EXPECT_EQ(model.effectiveImpairment(0), 11);

  // The counters give (20 + 10) / 1000 = 3 % loss, so R-LQ = 93 − 23.6 = 69.4; delay 110 + 40 =
  // 150 costs 0.1 per ms above 100, that is 5, so R-CQ = 64.4.
  const CallQualityScores scores = model.finalScores({20, 10, 970}, 110, 40);
  EXPECT_DOUBLE_EQ(scores.rLq, 69.4);
  EXPECT_DOUBLE_EQ(scores.rCq, 64.4);
  EXPECT_NEAR(scores.mosLq, 3.429935512, 1e-9);
  EXPECT_NEAR(scores.mosCq, 3.195813312, 1e-9);
}

TEST(CallQualityModelTest, MosFromR) {
  const struct {
    double r;
    double mos;
  } cases[] = {
      {0, 1}, {5, 0.982125}, {60, 2.98}, {70, 3.457}, {93, 4.219381}, {100, 4.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "R " << c.r);
    EXPECT_NEAR(CallQualityModel::mosFromR(c.r), c.mos, 1e-12);
  }
  EXPECT_EQ(CallQualityModel::mosFromR(0), 1);
  // The curve dips below 1 near R = 4.18 and is not clamped.
  EXPECT_NEAR(CallQualityModel::mosFromR(4.18), 0.9814, 1e-4);
  EXPECT_LT(CallQualityModel::mosFromR(4.18), 1);
}

TEST(CallQualityModelTest, RunningRWithoutImpairmentStaysAtTheCodecCeiling) {
  CallQualityModel model(11, 17);
  // With no impairment the running R stays at 93 − Ie = 82 however many packets are recorded.
  for (int i = 0; i < 500; ++i) ASSERT_EQ(model.recordPacket(false), 82) << i;
  EXPECT_EQ(model.impairmentAverage(), 0);
}

TEST(CallQualityModelTest, RunningRFollowsRecentImpairments) {
  CallQualityModel model(0, 10);
  // The average starts at 0: one impaired packet is only Ppl 1.5625.
  EXPECT_NEAR(model.recordPacket(true), 93 - 95 * 1.5625 / 11.5625, 1e-12);
  EXPECT_EQ(model.impairmentAverage(), 1.0 / 64);

  double r = 0;
  for (int i = 0; i < 3000; ++i) r = model.recordPacket(true);
  // After 3000 impaired packets the average is all but 1, so Ppl is about 100 and R about 93 − 95
  // × 100 / (100 + 10).
  EXPECT_NEAR(r, 93 - 9500.0 / 110, 1e-9);

  // Recovery is gradual: one good packet moves the average 1/64 of the way.
  const double afterOneGood = model.recordPacket(false);
  EXPECT_GT(afterOneGood, r);
  EXPECT_LT(afterOneGood, r + 2);
}

struct ScoreCase {
  std::string_view name;
  double ie, bpl;
  PacketCounters counters;
  double averageDelay, jitterBufferDelay;
  double rLq, rCq;
};

// Traced: no impairment gives 93 and a delay of 142 costing 4.2; all impaired puts Ppl 100 against
// Bpl 34, with 102 ms costing 0.2; Ie −20 gives an unclamped R-LQ of 113, clamped to 100, while
// R-CQ is 113 − 15 = 98.
const ScoreCase kScoreCases[] = {
    {"no impairment", 0, 34, {0, 0, 2055}, 102, 40, 93, 88.8},
    {"delay of exactly 100 costs nothing", 11, 17, {20, 10, 970}, 60, 40, 69.4, 69.4},
    {"delay of 101", 11, 17, {20, 10, 970}, 61, 40, 69.4, 69.3},
    {"all impaired", 0, 34, {2000, 55, 0}, 102, 0, 93 - 9500.0 / 134, 93 - 9500.0 / 134 - 0.2},
    {"R-CQ below 0 is clamped", 11, 17, {20, 10, 970}, 1060, 40, 69.4, 0},
    // The delay charge comes off the unclamped R-LQ.
    {"R above 100 is clamped after the charge", -20, 17, {0, 0, 100}, 250, 0, 100, 98},
    // A run without packets has no loss rather than an undefined one.
    {"no packet", 0, 34, {0, 0, 0}, 102, 40, 93, 88.8},
};

TEST(CallQualityModelTest, FinalScores) {
  for (const ScoreCase& c : kScoreCases) {
    SCOPED_TRACE(c.name);
    const CallQualityModel model(c.ie, c.bpl);
    const CallQualityScores scores =
        model.finalScores(c.counters, c.averageDelay, c.jitterBufferDelay);
    EXPECT_NEAR(scores.rLq, c.rLq, 1e-9);
    EXPECT_NEAR(scores.rCq, c.rCq, 1e-9);
    EXPECT_EQ(scores.mosLq, CallQualityModel::mosFromR(scores.rLq));
    EXPECT_EQ(scores.mosCq, CallQualityModel::mosFromR(scores.rCq));
  }
}

// The terms add up to the unclamped R values, clamp to the run's own, and
// are what finalScores gives.
TEST(CallQualityModelTest, RatingTermsReproduceTheScores) {
  for (const ScoreCase& c : kScoreCases) {
    SCOPED_TRACE(c.name);
    const CallQualityModel model(c.ie, c.bpl);
    const RatingTerms terms = model.ratingTerms(c.counters, c.averageDelay, c.jitterBufferDelay);
    EXPECT_EQ(terms.baseR, 93);
    EXPECT_EQ(terms.codecIe, c.ie);
    EXPECT_EQ(terms.rDelayMs, c.averageDelay + c.jitterBufferDelay);
    EXPECT_NEAR(terms.codecIe + terms.lossImpairment,
                model.effectiveImpairment(terms.packetLossPct), 1e-9);
    EXPECT_NEAR(terms.baseR - terms.codecIe - terms.lossImpairment, terms.rLqUnclamped, 1e-9);
    EXPECT_NEAR(terms.baseR - terms.codecIe - terms.lossImpairment - terms.delayImpairment,
                terms.rCqUnclamped, 1e-9);
    EXPECT_EQ(terms.rLq, std::clamp(terms.rLqUnclamped, 0.0, 100.0));
    EXPECT_EQ(terms.rCq, std::clamp(terms.rCqUnclamped, 0.0, 100.0));

    const CallQualityScores scores =
        model.finalScores(c.counters, c.averageDelay, c.jitterBufferDelay);
    EXPECT_EQ(terms.rLq, scores.rLq);
    EXPECT_EQ(terms.rCq, scores.rCq);
  }
}

TEST(CallQualityModelTest, DelayImpairmentStartsAbove100Ms) {
  const CallQualityModel model(11, 17);
  const struct {
    double delayMs;
    double impairment;
  } cases[] = {{0, 0}, {100, 0}, {101, 0.1}, {250, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delayMs << " ms");
    // Average delay is chosen so that it plus the 40 ms jitter-buffer delay equals the case's
    // delay, while loss stays at 3 %.
    const RatingTerms terms = model.ratingTerms({20, 10, 970}, c.delayMs - 40, 40);
    EXPECT_NEAR(terms.delayImpairment, c.impairment, 1e-12);
    EXPECT_NEAR(terms.packetLossPct, 3, 1e-12);
    EXPECT_NEAR(terms.lossImpairment, 12.6, 1e-12);
  }
}

TEST(CallQualityModelTest, FinalScoresIgnoreTheRunningAverage) {
  CallQualityModel model(0, 34);
  for (int i = 0; i < 100; ++i) model.recordPacket(true);
  // Only the given counters count: no loss and 50 + 40 = 90 ms, under the 100 ms threshold, leave
  // both scores at 93.
  const CallQualityScores scores = model.finalScores({0, 0, 1000}, 50, 40);
  EXPECT_EQ(scores.rLq, 93);
  EXPECT_EQ(scores.rCq, 93);
  EXPECT_NEAR(scores.mosCq, 4.219381, 1e-12);
}

}  // namespace
}  // namespace linkwright
