#pragma once

#include <cmath>
#include <cstdint>

#include "base/duration.h"

namespace linkwright {

// The packet interval the model was built around: the classic form's plot is
// scaled in packets of it, and the per-packet constants that are not
// converted (the segment models' per-packet probabilities, the quality
// model's 64-packet average, the 16-packet gap threshold) assume it.
inline constexpr Milliseconds kClassicPacketInterval{20};

// Packets sent in a second at `interval`.
constexpr double packetsPerSecond(Milliseconds interval) {
  return 1000 / interval.count();
}

// How long `packets` packets of `interval` last, in ms (a fraction of a
// packet too). Through the packet rate where that is whole, the digits the
// classic results have always had; else by the interval, so that whole
// packets of 30 or 60 ms give whole ms.
inline double packetsToMs(double packets, Milliseconds interval) {
  if (std::fmod(1000, interval.count()) == 0) return (packets * 1000) / packetsPerSecond(interval);
  return packets * interval.count();
}

// Whether packet `index` (from 1, sent every `interval`) is the first whose
// send time reaches a new whole second of the call: a second mark is set
// from elapsed time, so it falls at the packet that crosses the second when
// no packet falls on it.
inline bool startsSecond(std::int64_t index, Milliseconds interval) {
  const double ms = interval.count();
  return std::floor(static_cast<double>(index) * ms / 1000) >
         std::floor(static_cast<double>(index - 1) * ms / 1000);
}

}  // namespace linkwright
