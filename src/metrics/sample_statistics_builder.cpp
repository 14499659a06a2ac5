/*
 * Keeps a running sum, count and extremes in add(), then sums squared deviations from the finished
 * mean in addDeviation(), so every add() must come before any addDeviation(). The extremes follow
 * std::minmax_element: the first two samples set them, later ones are compared in pairs, and
 * statistics() folds in a sample still waiting for a partner.
 */
#include "metrics/sample_statistics_builder.h"

#include <cmath>

namespace linkwright {

namespace {

// A leftover sample that is strictly below the minimum replaces it; otherwise one equal to or
// above the maximum replaces that.
void takeLone(double sample, double& minimum, double& maximum) {
  if (sample < minimum) {
    minimum = sample;
  } else if (!(sample < maximum)) {
    maximum = sample;
  }
}

}  // namespace

void SampleStatisticsBuilder::add(double sample) {
  sum_ += sample;
  ++count_;
  if (count_ == 1) {
    minimum_ = maximum_ = sample;
  } else if (count_ == 2) {
    if (sample < minimum_) {
      minimum_ = sample;
    } else {
      maximum_ = sample;
    }
  } else if (!unpaired_) {
    unpaired_ = sample;
  } else {
    // The smaller of the pair goes against the minimum and the larger against the maximum; on a
    // tie the later sample counts as the larger, and a tie with maximum_ goes to the new value.
    const double first = *unpaired_;
    unpaired_.reset();
    if (sample < first) {
      if (sample < minimum_) minimum_ = sample;
      if (!(first < maximum_)) maximum_ = first;
    } else {
      if (first < minimum_) minimum_ = first;
      if (!(sample < maximum_)) maximum_ = sample;
    }
  }
}

double SampleStatisticsBuilder::mean() const {
  return count_ == 0 ? 0 : sum_ / static_cast<double>(count_);
}

// Uses the mean of all samples added, so calling this before the last add() would measure against
// a partial mean.
void SampleStatisticsBuilder::addDeviation(double sample) {
  const double deviation = sample - mean();
  squares_ += deviation * deviation;
}

SampleStatistics SampleStatisticsBuilder::statistics() const {
  SampleStatistics statistics;
  statistics.count = count_;
  if (count_ == 0) return statistics;
  statistics.minimum = minimum_;
  statistics.maximum = maximum_;
  // Works on copies, so statistics() stays const and a later add() still pairs with the waiting
  // sample.
  if (unpaired_) takeLone(*unpaired_, statistics.minimum, statistics.maximum);
  statistics.mean = mean();
  if (count_ < 2) return statistics;
  const double n = static_cast<double>(count_);
  // Samples 1, 2 and 3 give mean 2, squares_ 2 and a deviation of sqrt(2 / 2) = 1.
  const double deviation = std::sqrt(squares_ / (n - 1));
  const double halfWidth = studentT975(count_ - 1) * deviation / std::sqrt(n);
  statistics.standardDeviation = deviation;
  statistics.intervalLow = statistics.mean - halfWidth;
  statistics.intervalHigh = statistics.mean + halfWidth;
  return statistics;
}

}  // namespace linkwright
