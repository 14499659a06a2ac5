#include "metrics/sample_statistics.h"

#include <array>
#include <cmath>

#include "metrics/sample_statistics_builder.h"

namespace linkwright {

double studentT975(std::size_t degreesOfFreedom) {
  // Exact values where the expansion below is not yet accurate to 1e-7.
  static constexpr std::array<double, 30> kSmall{
      12.70620474, 4.30265273,  3.182446305, 2.776445105, 2.570581836, 2.446911851,
      2.364624252, 2.306004135, 2.262157163, 2.228138852, 2.20098516,  2.17881283,
      2.160368656, 2.144786688, 2.131449546, 2.119905299, 2.109815578, 2.10092204,
      2.093024054, 2.085963447, 2.079613845, 2.073873068, 2.06865761,  2.063898562,
      2.059538553, 2.055529439, 2.051830516, 2.048407142, 2.045229642, 2.042272456};
  if (degreesOfFreedom >= 1 && degreesOfFreedom <= kSmall.size()) {
    return kSmall[degreesOfFreedom - 1];
  }
  // Cornish-Fisher expansion around the normal quantile.
  const double z = 1.959963984540054;
  const double n = static_cast<double>(degreesOfFreedom);
  const double z2 = z * z;
  const double z3 = z2 * z;
  const double z5 = z3 * z2;
  const double z7 = z5 * z2;
  const double z9 = z7 * z2;
  return z + (z3 + z) / (4 * n) + (5 * z5 + 16 * z3 + 3 * z) / (96 * n * n) +
         (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / (384 * n * n * n) +
         (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z) / (92160 * n * n * n * n);
}

SampleStatistics describeSamples(std::span<const double> samples) {
  // Two passes: deviations from the mean keep the precision that the
  // sum-of-squares shortcut loses on samples close together.
  SampleStatisticsBuilder builder;
  for (const double sample : samples) builder.add(sample);
  if (builder.wantsDeviations()) {
    for (const double sample : samples) builder.addDeviation(sample);
  }
  return builder.statistics();
}

}  // namespace linkwright
