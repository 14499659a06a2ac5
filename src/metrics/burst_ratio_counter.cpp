#include "metrics/burst_ratio_counter.h"

namespace linkwright {

double BurstRatioCounter::burstRatio() const {
  if (good_ == 0 || impaired_ == 0) return 1;
  const double p = static_cast<double>(goodToImpaired_) / static_cast<double>(good_);
  const double q = static_cast<double>(impairedToGood_) / static_cast<double>(impaired_);
  return 1 / (p + q);
}

}  // namespace linkwright
