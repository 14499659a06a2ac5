#include "engine/call_length.h"

#include <cmath>

namespace linkwright {

float packetStepTwips(int hscale) {
  return static_cast<float>(hscale) / 10.0f;
}

float packetCount(CallLength length, int hscale) {
  return length.plotWidthTwips / packetStepTwips(hscale);
}

std::int64_t wholePackets(CallLength length, int hscale) {
  const float count = packetCount(length, hscale);
  if (!(count >= 1.0f)) return 0;
  return static_cast<std::int64_t>(std::floor(static_cast<double>(count)));
}

CallLength callLengthForDuration(double seconds, int hscale, double frameMs) {
  const float step = packetStepTwips(hscale);
  const double packets = std::round(seconds * (1000 / frameMs));
  float width = static_cast<float>(packets) * step;
  // The run divides in single precision; the width must not fall a hair short.
  while (std::isfinite(width) && static_cast<double>(width / step) < packets) {
    width = std::nextafter(width, INFINITY);
  }
  return CallLength{width};
}

double callSeconds(std::int64_t packets, double frameMs) {
  return static_cast<double>(packets) * frameMs / 1000;
}

}  // namespace linkwright
