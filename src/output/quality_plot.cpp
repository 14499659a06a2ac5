#include "output/quality_plot.h"

#include "metrics/call_quality_model.h"

#include <array>

#include "output/delay_plot.h"

namespace linkwright {

namespace {

constexpr float kTopR = 110;  // the R value of the top edge
// The trace starts at the model's base R, whatever the codec.
constexpr auto kStartR = static_cast<float>(CallQualityModel::kBaseR);
constexpr std::array<int, 6> kGridR{0, 20, 40, 60, 80, 100};
constexpr float kLabelX = 5;
constexpr float kLabelRise = 200;
constexpr float kMarkerHalf = 20;

}  // namespace

void QualityPlot::prepare(float delayPlotWidth, float xStep) {
  xStep_ = xStep;
  canvas_.clear();
  height_ = canvas_.scaleHeight();
  rScale_ = height_ / kTopR;

  for (const int r : kGridR) {
    const float y = yOf(static_cast<float>(r));
    canvas_.drawLine(DelayPlot::kLeftMargin, y, delayPlotWidth, y, kLightCyan);
    canvas_.setPoint(kLabelX, y - kLabelRise);
    canvas_.printNumber(r);
  }

  previousX_ = DelayPlot::kLeftMargin;
  previousY_ = yOf(kStartR);
}

void QualityPlot::plotPacket(std::int64_t index, double runningR) {
  const float x = DelayPlot::kLeftMargin + static_cast<float>(index) * xStep_;
  // The running R is bounded, so narrowing it is safe; done before the scale
  // so a flat trace lies exactly on the height of its R.
  const float y = yOf(static_cast<float>(runningR));

  canvas_.drawLine(previousX_, previousY_, x, y, kBlack);
  canvas_.drawLine(x - kMarkerHalf, y - kMarkerHalf, x + kMarkerHalf, y + kMarkerHalf);
  canvas_.drawLine(x - kMarkerHalf, y + kMarkerHalf, x + kMarkerHalf, y - kMarkerHalf);

  previousX_ = x;
  previousY_ = y;
}

}  // namespace linkwright
