#pragma once

#include <optional>

namespace linkwright {

// The twelve figures behind a run's result fields, unrounded, in the units
// the fields show them in. A figure the run cannot give has no value.
struct RunFigures {
  std::optional<double> jitterMs;    // none when no packet reached the jitter buffer
  std::optional<double> lossPct;     // none for a run without packets
  std::optional<double> discardPct;  // none for a run without packets
  double peakJitterMs = 0;
  double burstLossPct = 0;
  double burstLengthMs = 0;
  double gapLossPct = 0;
  double gapLengthMs = 0;
  double rLq = 0;
  double rCq = 0;
  double mosLq = 0;
  double mosCq = 0;
};

}  // namespace linkwright
