/*
 * Checks the run statistics helpers: the 0.975 quantile of Student's t against reference values,
 * the summary of a list of samples (count, mean, range, sample standard deviation and a t interval
 * around the mean), the results when there are too few samples for a spread, and the three-decimal
 * text used in summary tables with a chosen decimal separator.
 */
#include "metrics/sample_statistics.h"

#include <gtest/gtest.h>

#include <vector>

#include "report/summary_table.h"

namespace linkwright {
namespace {

TEST(StudentT975, MatchesTheDistributionAcrossTheTableAndTheExpansion) {
  struct Case {
    std::size_t degrees;
    double quantile;
  };
  // Reference quantiles of Student's t at 0.975.
  const Case cases[] = {{1, 12.706204736}, {2, 4.302652730},  {4, 2.776445105},   {30, 2.042272456},
                        {31, 2.039513446}, {60, 2.000297822}, {1000, 1.962339081}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    // Each case must hold to 1e-7, from one degree of freedom up to 1000.
    EXPECT_NEAR(studentT975(c.degrees), c.quantile, 1e-7);
  }
}

TEST(DescribeSamples, GivesSampleDeviationAndTInterval) {
  const std::vector<double> samples{2, 4, 4, 4, 5, 5, 7, 9};
  const SampleStatistics statistics = describeSamples(samples);
  EXPECT_EQ(statistics.count, 8u);
  EXPECT_DOUBLE_EQ(statistics.mean, 5);
  EXPECT_DOUBLE_EQ(statistics.minimum, 2);
  EXPECT_DOUBLE_EQ(statistics.maximum, 9);
  // Sum of squared deviations 32 over n - 1 = 7, not over n.
  ASSERT_TRUE(statistics.standardDeviation);
  EXPECT_NEAR(*statistics.standardDeviation, 2.1380899353, 1e-9);
  // t(7) = 2.364624252 standard errors of 2.1380899353 / sqrt(8).
  ASSERT_TRUE(statistics.intervalLow && statistics.intervalHigh);
  // The standard error is 2.1380899353 / 2.8284271 = 0.7559289, and times 2.364624252 it gives the
  // half width 1.7874879 on each side of the mean 5.
  EXPECT_NEAR(*statistics.intervalLow, 5 - 1.7874879, 1e-6);
  EXPECT_NEAR(*statistics.intervalHigh, 5 + 1.7874879, 1e-6);
}

TEST(DescribeSamples, NeedsTwoSamplesForTheSpread) {
  const std::vector<double> one{3.5};
  const SampleStatistics single = describeSamples(one);
  EXPECT_EQ(single.count, 1u);
  EXPECT_DOUBLE_EQ(single.mean, 3.5);
  // With one sample, the count and mean are still filled in, but the spread and both interval ends
  // are empty optionals.
  EXPECT_FALSE(single.standardDeviation);
  EXPECT_FALSE(single.intervalLow);
  // An empty list gives a count of zero rather than an error.
  EXPECT_EQ(describeSamples({}).count, 0u);
}

TEST(SummaryNumberText, HasThreeDecimalsAndNoNegativeZero) {
  EXPECT_EQ(summaryNumberText(2.9306, '.'), "2.931");
  // -0.0004 rounds to zero and is written without a minus sign, while -0.02 keeps its sign.
  EXPECT_EQ(summaryNumberText(-0.0004, '.'), "0.000");
  EXPECT_EQ(summaryNumberText(-0.02, '.'), "-0.020");
  // The separator takes the decimal point's place, and no thousands grouping is added.
  EXPECT_EQ(summaryNumberText(41100, ','), "41100,000");
}

}  // namespace
}  // namespace linkwright
