#pragma once

#include <cstdint>

#include "output/plot_canvas.h"

namespace linkwright {

// The running R factor on the `callquality` canvas, packet for packet under
// the delay plot.
class QualityPlot {
 public:
  explicit QualityPlot(PlotCanvas& canvas) : canvas_(canvas) {}
  QualityPlot(const QualityPlot&) = delete;
  QualityPlot& operator=(const QualityPlot&) = delete;

  // delayPlotWidth: the delay plot's width in twips, the right end of the grid.
  void prepare(float delayPlotWidth, float xStep);
  void plotPacket(std::int64_t index, double runningR);

 private:
  PlotCanvas& canvas_;
  float xStep_ = 0;
  float height_ = 0;
  float rScale_ = 0;
  float previousX_ = 0;
  float previousY_ = 0;
};

}  // namespace linkwright
