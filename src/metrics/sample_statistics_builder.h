#pragma once

#include <cstddef>
#include <optional>

#include "metrics/sample_statistics.h"

namespace linkwright {

// describeSamples for samples that come one at a time, from a store too
// large to hold: add() each sample in order, then, if wantsDeviations(),
// addDeviation() each again in the same order. statistics() is then what
// describeSamples gives for the same samples, to the last bit: the same
// sum in the same order, the same extremes, the same two-pass deviations.
class SampleStatisticsBuilder {
 public:
  void add(double sample);
  std::size_t count() const { return count_; }
  double mean() const;  // sum / count; 0 without samples
  bool wantsDeviations() const { return count_ >= 2; }
  void addDeviation(double sample);
  SampleStatistics statistics() const;

 private:
  std::size_t count_ = 0;
  double sum_ = 0;
  // The extremes as std::minmax_element takes them, a pair at a time, so
  // that which of two equal values (0 and -0) wins is the same.
  double minimum_ = 0;
  double maximum_ = 0;
  std::optional<double> unpaired_;
  double squares_ = 0;
};

}  // namespace linkwright
