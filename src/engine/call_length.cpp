#include "engine/call_length.h"

#include <cmath>

namespace linkwright {

double packetCount(CallLength length, Milliseconds interval) {
  if (interval == kClassicPacketInterval) return length.classicPackets;
  // The call's duration in ms over the interval, so that a whole number of
  // them stays whole (1500 classic packets are 1000 of 30 ms, not 999.99...).
  return length.classicPackets * kClassicPacketInterval.count() / interval.count();
}

std::int64_t wholePackets(CallLength length, Milliseconds interval) {
  const double count = packetCount(length, interval);
  if (!(count >= 1.0)) return 0;
  return static_cast<std::int64_t>(std::floor(count));
}

Seconds callDuration(std::int64_t packets, Milliseconds interval) {
  return static_cast<double>(packets) * interval;
}

}  // namespace linkwright
