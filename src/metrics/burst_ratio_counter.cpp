/*
 * Turns the per-packet transition counts into BurstR = 1 / (p + q), giving 1 when good or impaired
 * packets are absent.
 */
#include "metrics/burst_ratio_counter.h"

namespace linkwright {

double BurstRatioCounter::burstRatio() const {
  const std::int64_t good = packets_ - impaired_;
  if (good == 0 || impaired_ == 0) return 1;
  const double p = static_cast<double>(goodToImpaired_) / static_cast<double>(good);
  const double q = static_cast<double>(impairedToGood_) / static_cast<double>(impaired_);
  return 1 / (p + q);
}

}  // namespace linkwright
