#include "engine/core_network_model.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_random_source.h"

namespace linkwright {
namespace {

// The verdict and the stages behind it, packet by packet: core loss on
// draws below 0.5, a failure after every 2 packets lasting 1 packet more.
TEST(CoreNetworkModelTest, SaysWhichCoreStageLostThePacket) {
  CoreNetworkModel::Config config;
  config.lossProbability = 0.5;
  config.failureIntervalPackets = 2;
  config.outagePackets = 1;
  CoreNetworkModel core(config);
  testing::ScriptedRandomSource random({0.1f, 0.9f, 0.9f, 0.1f, 0.9f});

  struct Expected {
    CoreVerdict verdict;
    bool randomLoss;
    bool linkFailure;
  };
  constexpr Expected kPackets[] = {
      {CoreVerdict::kLost, true, false},
      {CoreVerdict::kPassed, false, false},
      {CoreVerdict::kLost, false, true},
      // The packet that ends the outage gets through, its core loss draw too.
      {CoreVerdict::kThroughOutage, false, false},
      {CoreVerdict::kPassed, false, false},
  };
  int index = 0;
  for (const Expected& expected : kPackets) {
    SCOPED_TRACE("packet " + std::to_string(++index));
    const CoreStep step = core.advance(random);
    EXPECT_EQ(step.verdict, expected.verdict);
    EXPECT_EQ(step.randomLoss, expected.randomLoss);
    EXPECT_EQ(step.linkFailure, expected.linkFailure);
  }
  EXPECT_EQ(random.drawsLeft(), 0u);
}

}  // namespace
}  // namespace linkwright
