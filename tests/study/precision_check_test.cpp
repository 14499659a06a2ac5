// The precision check after each run gives precisionReached's answer.
#include "study/precision_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "metrics/sample_statistics.h"

namespace linkwright {
namespace {

// Values whose running and two-pass statistics round differently in the
// last bits (some runs give none).
std::vector<std::optional<double>> spreadValues(std::size_t count) {
  std::vector<std::optional<double>> values;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 17 == 5) {
      values.push_back(std::nullopt);
    } else {
      values.push_back(1 + std::sin(static_cast<double>(i) * 1.3));
    }
  }
  return values;
}

double twoPassHalfWidth(const std::vector<std::optional<double>>& values, std::size_t runs) {
  std::vector<double> present;
  for (std::size_t i = 0; i < runs; ++i) {
    if (values[i]) present.push_back(*values[i]);
  }
  const SampleStatistics s = describeSamples(present);
  return (*s.intervalHigh - *s.intervalLow) / 2;
}

// The same half-width from Welford's running sums in doubles: what a check
// that trusted a running estimate alone would compare.
double runningHalfWidth(const std::vector<std::optional<double>>& values, std::size_t runs) {
  double mean = 0;
  double deviations = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < runs; ++i) {
    if (!values[i]) continue;
    ++n;
    const double delta = *values[i] - mean;
    mean += delta / static_cast<double>(n);
    deviations += delta * (*values[i] - mean);
  }
  const double halfWidth = studentT975(n - 1) * std::sqrt(deviations / static_cast<double>(n - 1)) /
                           std::sqrt(static_cast<double>(n));
  return ((mean + halfWidth) - (mean - halfWidth)) / 2;
}

TEST(PrecisionCheck, AtTheTargetItGivesTheTwoPassAnswer) {
  const std::size_t runs = 600;
  const std::vector<std::optional<double>> values = spreadValues(runs);
  // The target is the half-width at the first run count past 300 where the
  // running value is not the two-pass one: a check that trusted it would
  // stop a run early or late there.
  std::size_t at = 300;
  while (at < 500 && runningHalfWidth(values, at) == twoPassHalfWidth(values, at)) ++at;
  ASSERT_LT(at, 500u);
  const double exact = twoPassHalfWidth(values, at);
  PrecisionTarget target = parsePrecisionTarget("MOSCQvalue=1");
  for (const double halfWidth : {exact, std::nextafter(exact, 0.0), std::nextafter(exact, 1.0),
                                 runningHalfWidth(values, at)}) {
    for (const std::size_t runsInMemory : {std::size_t{4096}, std::size_t{7}}) {
      SCOPED_TRACE(testing::Message() << halfWidth << " " << runsInMemory);
      target.halfWidth = halfWidth;
      PrecisionCheck check(target);
      RunFigureStore store(1, {runsInMemory, std::filesystem::temp_directory_path().string()});
      std::size_t wrong = 0;
      for (std::size_t run = 0; run < runs; ++run) {
        check.add(values[run]);
        store.append(std::span(&values[run], 1));
        const std::vector<std::optional<double>> prefix(
            values.begin(), values.begin() + static_cast<long>(run) + 1);
        if (check.reached(store, 0) != precisionReached(target, prefix)) ++wrong;
      }
      EXPECT_EQ(wrong, 0u);
      // Near the target the stored runs decided; elsewhere the estimate did.
      EXPECT_GT(check.exactChecks(), 0u);
      EXPECT_LT(check.exactChecks(), 20u);
    }
  }
}

TEST(PrecisionCheck, FarFromTheTargetTheStoredRunsAreNotRead) {
  const std::vector<std::optional<double>> values = spreadValues(3000);
  for (const char* text : {"MOSCQvalue=1e-300", "MOSCQvalue=1e300"}) {
    SCOPED_TRACE(text);
    const PrecisionTarget target = parsePrecisionTarget(text);
    PrecisionCheck check(target);
    RunFigureStore store(1);
    std::size_t present = 0;
    std::size_t wrong = 0;
    for (const std::optional<double>& value : values) {
      check.add(value);
      store.append(std::span(&value, 1));
      present += value ? 1u : 0u;
      if (check.reached(store, 0) != (present >= 2 && target.halfWidth > 1)) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(check.exactChecks(), 0u);
  }
}

}  // namespace
}  // namespace linkwright
