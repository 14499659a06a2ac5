/*
 * Tests duplexMismatchLoss, which always takes exactly one draw. It reports a loss only when
 * enabled and that draw is below 0.15.
 */
#include "engine/duplex_mismatch_loss.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/scripted_random_source.h"

namespace linkwright {
namespace {

TEST(DuplexMismatchLoss, DrawsOnceWhetherOrNotEnabled) {
  // The largest float under 0.15, which shows the comparison is strict.
  const float justBelow = std::nextafter(0.15f, 0.0f);
  const struct {
    bool enabled;
    float draw;
    bool lost;
  } cases[] = {
      {true, 0.0f, true},  {true, justBelow, true}, {true, 0.15f, false},
      {true, 0.9f, false}, {false, 0.0f, false},    {false, justBelow, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "enabled " << c.enabled << ", draw " << c.draw);
    testing::ScriptedRandomSource random({c.draw});
    EXPECT_EQ(duplexMismatchLoss(c.enabled, random), c.lost);
    // Taking one draw even when disabled keeps later draws at the same position either way.
    EXPECT_EQ(random.drawsTaken(), 1u);
  }
}

}  // namespace
}  // namespace linkwright
