#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace linkwright {

// What a set of samples (one per run) says about a figure.
struct SampleStatistics {
  std::size_t count = 0;
  double mean = 0;  // mean, minimum and maximum: 0 without samples
  double minimum = 0;
  double maximum = 0;
  std::optional<double> standardDeviation;  // sample (n - 1) form; needs 2 samples
  std::optional<double> intervalLow;        // 95 % confidence interval of the mean
  std::optional<double> intervalHigh;       // by Student's t; needs 2 samples
};

SampleStatistics describeSamples(std::span<const double> samples);

// The 0.975 quantile of Student's t distribution: the half-width of a
// two-sided 95 % interval in standard errors. degreesOfFreedom >= 1.
double studentT975(std::size_t degreesOfFreedom);

}  // namespace linkwright
