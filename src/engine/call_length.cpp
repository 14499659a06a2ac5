#include "engine/call_length.h"

#include <cmath>

namespace linkwright {

namespace {

// A call of `interval` packets against the classic ones: 1.5 at 30 ms.
double intervalRatio(Milliseconds interval) {
  return interval / kClassicPacketInterval;
}

}  // namespace

float packetStepTwips(int hscale, Milliseconds interval) {
  const float classic = static_cast<float>(hscale) / 10.0f;
  if (interval == kClassicPacketInterval) return classic;
  return classic * static_cast<float>(intervalRatio(interval));
}

double packetCount(CallLength length, int hscale, Milliseconds interval) {
  const float classic = length.plotWidthTwips / packetStepTwips(hscale);
  if (interval == kClassicPacketInterval) return static_cast<double>(classic);
  // The call's duration in ms over the interval, so that a whole number of
  // them stays whole (1500 classic packets are 1000 of 30 ms, not 999.99...).
  return static_cast<double>(classic) * kClassicPacketInterval.count() / interval.count();
}

std::int64_t wholePackets(CallLength length, int hscale, Milliseconds interval) {
  const double count = packetCount(length, hscale, interval);
  if (!(count >= 1.0)) return 0;
  return static_cast<std::int64_t>(std::floor(count));
}

CallLength callLengthForDuration(double seconds, int hscale) {
  const float step = packetStepTwips(hscale);
  const double packets = std::round(seconds * packetsPerSecond(kClassicPacketInterval));
  float width = static_cast<float>(packets) * step;
  // The run divides in single precision; the width must not fall a hair short.
  while (std::isfinite(width) && static_cast<double>(width / step) < packets) {
    width = std::nextafter(width, INFINITY);
  }
  return CallLength{width};
}

Seconds callDuration(std::int64_t packets, Milliseconds interval) {
  return static_cast<double>(packets) * interval;
}

}  // namespace linkwright
