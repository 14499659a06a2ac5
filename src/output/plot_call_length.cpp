/*
 * Converts between plot widths in twips, the zoom and call lengths, using single-precision
 * division so the count matches the one the plots use when they place packets.
 */
#include "output/plot_call_length.h"

#include <cmath>

#include "output/canvas_geometry.h"

namespace linkwright {

float packetStepTwips(int hscale, Milliseconds interval) {
  const float classic = static_cast<float>(hscale) / 10.0f;
  // A classic-interval step is hscale/10 twips, for example 10 twips at a zoom of 100.
  if (interval == kClassicPacketInterval) return classic;
  // Other intervals scale the step by their ratio to the classic interval; twice the interval
  // doubles the step.
  return classic * static_cast<float>(interval / kClassicPacketInterval);
}

CallLength callLengthAcross(float widthTwips, int hscale) {
  return CallLength{static_cast<double>(widthTwips / packetStepTwips(hscale))};
}

CallLength classicCallLength(int hscale) {
  return callLengthAcross(kDelayCanvasWidthTwips, hscale);
}

float plotWidthForDurationTwips(double seconds, int hscale) {
  const float step = packetStepTwips(hscale);
  // The duration is rounded to a whole number of classic packets.
  const double packets = std::round(seconds * packetsPerSecond(kClassicPacketInterval));
  float width = static_cast<float>(packets) * step;
  // The run's count is a single-precision quotient; the width must not fall a
  // hair short.
  while (std::isfinite(width) && static_cast<double>(width / step) < packets) {
    width = std::nextafter(width, INFINITY);
  }
  return width;
}

CallLength callLengthForDuration(double seconds, int hscale) {
  return callLengthAcross(plotWidthForDurationTwips(seconds, hscale), hscale);
}

}  // namespace linkwright
