#include "run/call_duration.h"

#include <cmath>

namespace linkwright {

double durationPlotWidthTwips(double seconds, int hscale) {
  const float xStep = static_cast<float>(hscale) / 10.0f;
  const double packets = std::round(seconds * 50);
  float width = static_cast<float>(packets) * xStep;
  // The run divides in single precision; the width must not fall a hair short.
  while (std::isfinite(width) && static_cast<double>(width / xStep) < packets) {
    width = std::nextafter(width, INFINITY);
  }
  return static_cast<double>(width);
}

}  // namespace linkwright
