#include "engine/lan_segment_model.h"

#include <gtest/gtest.h>

#include <string>

#include "scenario/catalogue.h"
#include "support/scripted_random_source.h"

namespace linkwright {
namespace {

using testing::ScriptedRandomSource;

LanSegmentModel lanOfType(std::size_t typeIndex, double occupancy) {
  const CatalogueEntry& type = kLanTypes[typeIndex];
  return LanSegmentModel(type.value, isHub(type.text), occupancy);
}

TEST(LanSegmentModel, ParametersFollowRateHubAndOccupancy) {
  const struct {
    std::size_t type;
    double occupancy;
    double congest;  // also the loss probability
    double maxDelay;
  } cases[] = {
      {0, 0, 0, 0.5},            // 1000BaseX
      {1, 10, 0.04, 5},          // 100BaseT Switched
      {2, 10, 0.16, 5},          // 100BaseT Hub: four times the load
      {3, 62.5, 1, 50},          // 10BaseT Hub at the certain-congestion point
      {4, 50, 0.2, 500.0 / 55},  // 802.11g at 55, not 54
      {5, -10, -0.04, 125},      // 802.11b; a negative occupancy is used as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kLanTypes[c.type].text) + " at " + std::to_string(c.occupancy));
    const LanSegmentModel lan = lanOfType(c.type, c.occupancy);
    EXPECT_DOUBLE_EQ(lan.congestProbability(), c.congest);
    EXPECT_DOUBLE_EQ(lan.lossProbability(), c.congest);
    EXPECT_EQ(lan.recoverProbability(), 0.1);
    EXPECT_EQ(lan.delayProbability(), 0.5);
    EXPECT_EQ(lan.maxDelayMs(), c.maxDelay);
    EXPECT_EQ(lan.state(), SegmentState::Uncongested);
  }
}

struct LanStepCase {
  std::string name;
  bool startCongested;
  std::vector<float> draws;
  SegmentState stateAfter;
  double delay;
  bool lost;
};

TEST(LanSegmentModel, DrawsAndOutcomePerState) {
  // 100BaseT Hub at 10 %: congest and loss probability 0.16, max delay 5 ms.
  const LanStepCase cases[] = {
      {"uncongested stays", false, {0.5f}, SegmentState::Uncongested, 0, false},
      // The packet whose step congests the LAN is neither delayed nor lost.
      {"uncongested congests", false, {0.1f}, SegmentState::Congested, 0, false},
      {"congested, delayed", true, {0.9f, 0.25f, 0.5f, 0.9f}, SegmentState::Congested, 2.5, false},
      {"congested, not delayed, lost", true, {0.9f, 0.75f, 0.1f}, SegmentState::Congested, 0, true},
      // Recovery still takes the congested delay and loss draws.
      {"congested recovers, delayed and lost",
       true,
       {0.05f, 0.0f, 0.75f, 0.0f},
       SegmentState::Uncongested,
       3.75,
       true},
  };
  for (const LanStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    LanSegmentModel lan = lanOfType(2, 10);
    if (c.startCongested) {
      ScriptedRandomSource congest({0.0f});
      lan.advance(congest);
      ASSERT_EQ(lan.state(), SegmentState::Congested);
    }
    ScriptedRandomSource random(c.draws);
    const SegmentStep step = lan.advance(random);
    EXPECT_EQ(random.drawsLeft(), 0u);
    EXPECT_EQ(lan.state(), c.stateAfter);
    EXPECT_EQ(step.delayMs, c.delay);
    EXPECT_EQ(step.lost, c.lost);
  }
}

TEST(LanSegmentModel, IdleLanTakesOneDrawAndAddsNothing) {
  LanSegmentModel lan = lanOfType(0, 0);
  ScriptedRandomSource random({0.0f, 0.0f, 0.0f});
  for (int i = 0; i < 3; ++i) {
    const SegmentStep step = lan.advance(random);
    EXPECT_EQ(step.delayMs, 0);
    EXPECT_FALSE(step.lost);
  }
  EXPECT_EQ(random.drawsTaken(), 3u);
  EXPECT_EQ(lan.state(), SegmentState::Uncongested);
}

}  // namespace
}  // namespace linkwright
