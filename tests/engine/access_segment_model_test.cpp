/*
 * Tests AccessSegmentModel, built from an occupancy, a QoS flag, a voice serialization time and a
 * data serialization time. It checks the probabilities and maximum queue delay derived from these,
 * and how many draws each advance takes from a ScriptedRandomSource in each state. It also checks
 * the smoothed queue delay, which keeps three quarters of its old value and adds a quarter of each
 * step's sample.
 */
#include "engine/access_segment_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/scripted_random_source.h"

namespace linkwright {
namespace {

using testing::ScriptedRandomSource;

TEST(AccessSegmentModel, ParametersAtHalfOccupancy) {
  const AccessSegmentModel link(50, false, 16, 93.75);
  EXPECT_DOUBLE_EQ(link.congestProbability(), 0.015);
  // EXPECT_EQ rather than EXPECT_DOUBLE_EQ, so the model must yield this exact quotient.
  EXPECT_EQ(link.recoverProbability(), 0.2 / 51);
  EXPECT_DOUBLE_EQ(link.idleDelayProbability(), 0.026);
  EXPECT_DOUBLE_EQ(link.busyDelayProbability(), 0.5);
  // At occupancy 50 this is 93.75 × 2.25.
  EXPECT_EQ(link.maxQueueDelayMs(), 210.9375);
  EXPECT_DOUBLE_EQ(link.busyLossProbability(), 0.025);
  EXPECT_EQ(link.smoothedQueueDelayMs(), 0);
}

// With QoS on, every step costs only the 16 ms voice serialization, is never lost and draws
// nothing. The smoothed delay therefore stays 0.
TEST(AccessSegmentModel, QosAddsTheVoiceSerializationOnlyAndDrawsNothing) {
  AccessSegmentModel link(100, true, 16, 93.75);
  ScriptedRandomSource random({});
  for (int i = 0; i < 5; ++i) {
    const SegmentStep step = link.advance(random);
    EXPECT_EQ(step.delayMs, 16);
    EXPECT_FALSE(step.lost);
  }
  EXPECT_EQ(random.drawsTaken(), 0u);
  EXPECT_EQ(link.smoothedQueueDelayMs(), 0);
}

// draws is the full set one advance must consume. queueSample is the raw sample, and from a zero
// start the smoothed delay becomes a quarter of it.
struct AccessStepCase {
  std::string name;
  bool startCongested;
  std::vector<float> draws;
  SegmentState stateAfter;
  double queueSample;
  bool lost;
};

// Uncongested draws are congest (0.01 < 0.015 congests), sample (0.01 < 0.026 takes one) and, if
// sampled, a fraction of the max queue (0.5 gives 105.46875). Congested draws are recover (0.001 <
// 0.2/51 recovers), queue (0.25 < 0.5 gives the full 210.9375) and loss (0.01 < 0.025 is lost).
TEST(AccessSegmentModel, DrawsAndOutcomePerState) {
  // Occupancy 50, data serialization 93.75 ms: max queue 210.9375 ms.
  const AccessStepCase cases[] = {
      {"uncongested, no sample", false, {0.5f, 0.5f}, SegmentState::Uncongested, 0, false},
      {"uncongested, sample",
       false,
       {0.5f, 0.01f, 0.5f},
       SegmentState::Uncongested,
       105.46875,
       false},
      // A step that congests the link still takes the idle-state sample draw.
      {"uncongested congests", false, {0.01f, 0.5f}, SegmentState::Congested, 0, false},
      {"congested, full queue",
       true,
       {0.5f, 0.25f, 0.5f},
       SegmentState::Congested,
       210.9375,
       false},
      {"congested, no queue, lost", true, {0.5f, 0.75f, 0.01f}, SegmentState::Congested, 0, true},
      // Recovery keeps the busy-state queue and loss draws.
      {"congested recovers, full queue, lost",
       true,
       {0.001f, 0.25f, 0.01f},
       SegmentState::Uncongested,
       210.9375,
       true},
  };
  for (const AccessStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    AccessSegmentModel link(50, false, 16, 93.75);
    if (c.startCongested) {
      // 0.0 is below any congest probability above zero; 0.5 is above the 0.026 sample
      // probability, so the smoothed delay stays 0.
      ScriptedRandomSource congest({0.0f, 0.5f});
      link.advance(congest);
      ASSERT_EQ(link.state(), SegmentState::Congested);
    }
    ScriptedRandomSource random(c.draws);
    const SegmentStep step = link.advance(random);
    // Checks that the step took exactly the listed draws.
    EXPECT_EQ(random.drawsLeft(), 0u);
    EXPECT_EQ(link.state(), c.stateAfter);
    EXPECT_EQ(link.smoothedQueueDelayMs(), c.queueSample / 4);
    EXPECT_EQ(step.delayMs, 16 + c.queueSample / 4);
    EXPECT_EQ(step.lost, c.lost);
  }
}

// Each step draws 0.5 (no recovery), 0.0 (full queue) and 0.5 (kept). So s(n) = 0.75·s(n-1) +
// 0.25·max, which from 0 gives max·(1 − 0.75ⁿ).
TEST(AccessSegmentModel, FullQueueEveryPacketFillsTheSmoothedDelay) {
  // At 100 % the link stays congested unless the recovery draw is tiny.
  AccessSegmentModel link(100, false, 4, 23.4375);
  ScriptedRandomSource congest({0.0f, 0.5f});
  link.advance(congest);
  for (int n = 1; n <= 6; ++n) {
    ScriptedRandomSource random({0.5f, 0.0f, 0.5f});
    link.advance(random);
    EXPECT_DOUBLE_EQ(link.smoothedQueueDelayMs(), link.maxQueueDelayMs() * (1 - std::pow(0.75, n)));
  }
}

TEST(AccessSegmentModel, SmoothedDelayDecaysByAQuarterWithoutSamples) {
  AccessSegmentModel link(0, false, 16, 93.75);
  ScriptedRandomSource sample({0.5f, 0.0f, 0.5f});
  link.advance(sample);
  const double first = link.smoothedQueueDelayMs();
  EXPECT_EQ(first, 93.75 * 0.5 / 4);
  // One source feeds both steps. Each takes 0.0 for congest, which does not congest at zero
  // occupancy, and 0.5 for the sample decision, which takes none.
  ScriptedRandomSource quiet({0.0f, 0.5f, 0.0f, 0.5f});
  link.advance(quiet);
  link.advance(quiet);
  EXPECT_EQ(link.smoothedQueueDelayMs(), first * 0.75 * 0.75);
  // At 0 % the link never congests, even on a zero draw.
  EXPECT_EQ(link.state(), SegmentState::Uncongested);
}

}  // namespace
}  // namespace linkwright
