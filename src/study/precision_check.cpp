#include "study/precision_check.h"

#include <cmath>
#include <limits>

#include "metrics/sample_statistics_builder.h"

namespace linkwright {

void PrecisionCheck::add(std::optional<double> sample) {
  if (!sample) return;
  const long double value = *sample;
  ++count_;
  const long double delta = value - mean_;
  mean_ += delta / static_cast<long double>(count_);
  deviations_ += delta * (value - mean_);
  squares_ += value * value;
}

std::optional<bool> PrecisionCheck::settled() const {
  if (count_ < 2) return false;
  // Bounds on the sum of squared deviations the two passes give in doubles:
  // the sum of n squares rounds by some n ulps of itself, the mean by some
  // n ulps of the values' size, which moves the sum by n times its square;
  // the estimate's own error (a far smaller epsilon) is inside the first
  // term. Both taken 16 times over: a wider margin only costs a pass more.
  const long double eps = std::numeric_limits<double>::epsilon();
  const long double n = static_cast<long double>(count_);
  const long double slack =
      16 * ((n + 4) * eps * (deviations_ + std::sqrt(deviations_ * squares_)) +
            (n + 1) * (n + 1) * eps * eps * squares_);
  const long double t = studentT975(count_ - 1);
  const auto halfWidth = [&](long double deviations) {
    return t * std::sqrt(std::max<long double>(deviations, 0) / (n - 1)) / std::sqrt(n);
  };
  const long double highest = halfWidth(deviations_ + slack) * (1 + 16 * eps);
  // (high - low) / 2 rounds high and low at the mean's size.
  const long double rounding =
      16 * eps * (std::fabs(mean_) + highest) +
      64 * static_cast<long double>(std::numeric_limits<double>::denorm_min());
  const long double upper = highest + rounding;
  const long double lower = halfWidth(deviations_ - slack) * (1 - 16 * eps) - rounding;
  const long double target = target_.halfWidth;
  if (upper <= target) return true;
  if (lower > target) return false;
  return std::nullopt;  // too close to call, or not a finite estimate
}

bool PrecisionCheck::reached(const RunFigureStore& runs, std::size_t column) {
  if (answeredAt_ == count_) return answer_;
  if (const std::optional<bool> answer = settled()) {
    answer_ = *answer;
  } else {
    ++exactChecks_;
    SampleStatisticsBuilder builder;
    for (auto reader = runs.reader(); reader.next();) {
      if (const std::optional<double> value = reader.value(column)) builder.add(*value);
    }
    if (builder.wantsDeviations()) {
      for (auto reader = runs.reader(); reader.next();) {
        if (const std::optional<double> value = reader.value(column)) builder.addDeviation(*value);
      }
    }
    answer_ = intervalMeetsTarget(target_, builder.statistics());
  }
  answeredAt_ = count_;
  return answer_;
}

}  // namespace linkwright
