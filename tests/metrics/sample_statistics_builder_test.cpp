// Statistics taken a sample at a time equal describeSamples to the bit.
#include "metrics/sample_statistics_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace linkwright {
namespace {

// Compares doubles by their bit pattern, so 0 and -0 count as different and a NaN matches a NaN
// with the same bits, neither of which holds for EXPECT_EQ on the doubles themselves.
std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// std::minmax_element keeps the first of equal smallest elements and the last of equal largest
// ones. For {0.0, -0.0}, which compare equal, the minimum must therefore be the bits of 0.0 and
// the maximum the bits of -0.0. The builder has to agree case by case.
TEST(SampleStatisticsBuilder, TakesTheExtremesAsMinmaxElementDoes) {
  // Which of 0 and -0 is the extreme, and what a NaN does, depend on the
  // order of the comparisons: std::minmax_element's, a pair at a time.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> cases{{0.0, -0.0},
                                               {-0.0, 0.0},
                                               {0.0, -0.0, 0.0},
                                               {-0.0, 0.0, -0.0, 0.0},
                                               {1.0, 0.0, -0.0, 1.0, 0.0},
                                               {nan, 1.0, 2.0},
                                               {1.0, nan, 0.5},
                                               {2.0, 1.0, nan, 0.5, 3.0},
                                               {5.0},
                                               {3.0, 1.0, 2.0, 1.0, 3.0, 2.0, -0.0}};
  for (const std::vector<double>& samples : cases) {
    // Names the failing case's samples in any failure message.
    SCOPED_TRACE(::testing::PrintToString(samples));
    SampleStatisticsBuilder builder;
    for (const double sample : samples) builder.add(sample);
    const SampleStatistics statistics = builder.statistics();
    // The reference extremes come from the same samples in the same order as they were fed to the
    // builder.
    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_EQ(bits(statistics.minimum), bits(*lowest));
    EXPECT_EQ(bits(statistics.maximum), bits(*highest));
  }
}

// Every sample is 4.1 plus an offset of 0 to 18 nanounits, because (i * 37) % 19 runs over 0..18.
// With values this close together, a different order of summation or division would show in the
// last bits, so bit equality pins the builder to the same arithmetic as the reference below.
TEST(SampleStatisticsBuilder, TwoPassesGiveDescribeSamples) {
  std::vector<double> samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(4.1 + 1e-9 * ((i * 37) % 19));
  SampleStatisticsBuilder builder;
  for (const double sample : samples) builder.add(sample);
  // After the first pass the builder asks for a second one over the same samples; the standard
  // deviation and interval depend on it.
  ASSERT_TRUE(builder.wantsDeviations());
  for (const double sample : samples) builder.addDeviation(sample);
  const SampleStatistics s = builder.statistics();
  // describeSamples as it was: minmax_element, the sum in order, the deviations.
  double sum = 0;
  for (const double sample : samples) sum += sample;
  const double mean = sum / 1000;
  double squares = 0;
  for (const double sample : samples) squares += (sample - mean) * (sample - mean);
  // Divides by n - 1, 999 here, before the square root.
  const double deviation = std::sqrt(squares / 999);
  // Half width of the interval: studentT975 at 999 times the deviation, divided by the square root
  // of the count.
  const double halfWidth = studentT975(999) * deviation / std::sqrt(1000.0);
  EXPECT_EQ(bits(s.mean), bits(mean));
  EXPECT_EQ(bits(*s.standardDeviation), bits(deviation));
  EXPECT_EQ(bits(*s.intervalLow), bits(mean - halfWidth));
  EXPECT_EQ(bits(*s.intervalHigh), bits(mean + halfWidth));
  // describeSamples on the whole vector must give the same bits as the builder fed one sample at a
  // time.
  const SampleStatistics whole = describeSamples(samples);
  EXPECT_EQ(bits(whole.mean), bits(s.mean));
  EXPECT_EQ(bits(*whole.intervalHigh), bits(*s.intervalHigh));
}

}  // namespace
}  // namespace linkwright
