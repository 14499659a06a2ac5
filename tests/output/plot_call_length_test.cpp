#include "output/plot_call_length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "output/canvas_geometry.h"

namespace linkwright {
namespace {

TEST(PlotCallLength, WidthOverStepInSinglePrecision) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const struct {
    float width;
    int zoom;
    float step;
    float packets;
  } cases[] = {
      {10275, 50, 5, 2055},      {10275, 3, 0.3f, 34250},    {10275, 2, 0.2f, 51375},
      {10275, 200, 20, 513.75f}, {10275, -5, -0.5f, -20550}, {4, 50, 5, 0.8f},
      {10275, 0, 0, kInfinity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width) + ", zoom " + std::to_string(c.zoom));
    EXPECT_EQ(packetStepTwips(c.zoom), c.step);
    EXPECT_EQ(callLengthAcross(c.width, c.zoom).classicPackets, static_cast<double>(c.packets));
  }
  // The step is the single-precision tenth, not the double one.
  EXPECT_EQ(static_cast<double>(packetStepTwips(3)), 0.300000011920928955078125);
  // Nothing across nothing at a zoom of 0 is no count at all.
  EXPECT_TRUE(std::isnan(callLengthAcross(0, 0).classicPackets));
}

TEST(PlotCallLength, ClassicCallIsTheDelayCanvasAcross) {
  EXPECT_EQ(classicCallLength(50).classicPackets, 2055);
  EXPECT_EQ(classicCallLength(3).classicPackets,
            callLengthAcross(kDelayCanvasWidthTwips, 3).classicPackets);
}

TEST(PlotCallLength, DurationGivesAWidthWhoseCountIsWhole) {
  const struct {
    double seconds;
    int zoom;
    float width;
    std::int64_t packets;
  } cases[] = {
      {41.1, 50, 10275, 2055},
      {1, 50, 250, 50},
      // 15 * 0.3f divided by 0.3f falls a hair short of 15: the width is nudged.
      {0.3, 3, std::nextafter(4.5f, 5.0f), 15},
      {0.31, 50, 80, 16},  // whole packets, rounded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s at zoom " + std::to_string(c.zoom));
    EXPECT_EQ(plotWidthForDurationTwips(c.seconds, c.zoom), c.width);
    const CallLength length = callLengthForDuration(c.seconds, c.zoom);
    EXPECT_EQ(length.classicPackets, callLengthAcross(c.width, c.zoom).classicPackets);
    EXPECT_EQ(wholePackets(length), c.packets);
  }
  // At a zoom of 0 no width holds a packet; the run stops on the count.
  EXPECT_FALSE(std::isfinite(callLengthForDuration(10, 0).classicPackets));
}

}  // namespace
}  // namespace linkwright
