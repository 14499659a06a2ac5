#pragma once

namespace linkwright {

// The loss test of a LAN side with a duplex mismatch. It takes its draw
// whether or not the mismatch is set, so the box never shifts later draws.
template <typename Random>
bool duplexMismatchLoss(bool enabled, Random& random) {
  const float draw = random.draw();
  // Per packet, at any interval.
  return enabled && draw < 0.15f;
}

}  // namespace linkwright
