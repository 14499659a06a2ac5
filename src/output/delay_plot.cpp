#include "output/delay_plot.h"

#include <cmath>
#include <limits>

#include "engine/run_parameters.h"

namespace linkwright {

namespace {

constexpr double kMinimumDelaySpan = 30;           // ms
constexpr int kLastGridDelay = 5000;               // ms above the base label
constexpr std::int64_t kVerticalGridEvery = 1000;  // packets
constexpr std::int64_t kLastVerticalGrid = 20000;  // packets
constexpr float kLabelX = 5;
constexpr float kLabelRise = 200;
constexpr float kMarkerHalf = 20;

int gridStepFor(double delaySpan) {
  if (delaySpan <= 50) return 10;
  if (delaySpan <= 100) return 20;
  if (delaySpan <= 200) return 50;
  if (delaySpan <= 500) return 100;
  return 200;
}

// Delays are doubles, canvas positions floats. A delay far beyond any canvas
// becomes an infinite position rather than an out-of-range conversion.
float toCanvas(double value) {
  constexpr auto kLargest = static_cast<double>(std::numeric_limits<float>::max());
  if (value > kLargest) return std::numeric_limits<float>::infinity();
  if (value < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

void DelayPlot::prepare(const RunParameters& parameters, float xStep) {
  const double occupancyDelay =
      (parameters.localDataSerializationDelay * parameters.localAccessOccupancy +
       parameters.remoteDataSerializationDelay * parameters.remoteAccessOccupancy) /
      20;
  double ceilingDelay =
      ((parameters.nominalDelay + parameters.flapStep) + parameters.jitterBufferDelay) +
      occupancyDelay;
  if (ceilingDelay - parameters.nominalDelay < kMinimumDelaySpan) {
    ceilingDelay = parameters.nominalDelay + kMinimumDelaySpan;
  }
  const double delaySpan = ceilingDelay - parameters.nominalDelay;
  baseLabel_ = 10 * std::floor(parameters.nominalDelay / 10);

  xStep_ = xStep;
  width_ = canvas_.scaleWidth();
  const float height = canvas_.scaleHeight();
  // From here on the scale is single precision, as the canvas is: in double
  // precision the top grid line of a 30 ms span would land a hair above 0
  // and be drawn.
  baselineY_ = static_cast<float>(0.95 * static_cast<double>(height));
  yScale_ = static_cast<float>(static_cast<double>(baselineY_) / delaySpan / 2);

  canvas_.clear();
  canvas_.setPoint(0, baselineY_);

  const int gridStep = gridStepFor(delaySpan);
  for (int k = 0; k <= kLastGridDelay; k += gridStep) {
    const float y = baselineY_ - static_cast<float>(k) * yScale_;
    if (!(y > 0)) break;
    canvas_.drawLine(kLeftMargin, y, width_, y, kLightCyan);
    canvas_.setPoint(kLabelX, y - kLabelRise);
    canvas_.printNumber(baseLabel_ + k);
  }

  previousX_ = kLeftMargin;
  previousY_ = baselineY_;
}

void DelayPlot::drawVerticalGrid() {
  for (std::int64_t k = 0; k <= kLastVerticalGrid; k += kVerticalGridEvery) {
    const float x = kLeftMargin + static_cast<float>(k) * xStep_;
    if (x < width_) canvas_.drawLine(x, 0, x, baselineY_, kLightCyan);
  }
}

void DelayPlot::tick() {
  canvas_.drawLine(previousX_, 0, previousX_, baselineY_, kLightCyan);
}

void DelayPlot::plotPacket(std::int64_t index, double loggedDelay, int colourCode) {
  const float x = kLeftMargin + static_cast<float>(index) * xStep_;
  // The delay above the base label is the one double-to-float step; the rest
  // is the grid's own arithmetic, so a delay on a label lies on its line.
  const float y = baselineY_ - yScale_ * toCanvas(loggedDelay - baseLabel_);

  canvas_.drawLine(previousX_, previousY_, x, y, paletteColour(colourCode));
  canvas_.drawLine(x - kMarkerHalf, y - kMarkerHalf, x + kMarkerHalf, y + kMarkerHalf);
  canvas_.drawLine(x - kMarkerHalf, y + kMarkerHalf, x + kMarkerHalf, y - kMarkerHalf);

  previousX_ = x;
  previousY_ = y;
}

}  // namespace linkwright
