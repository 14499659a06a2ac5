#pragma once

#include <cstdint>

#include "output/plot_canvas.h"

namespace linkwright {

// The running R factor on the `callquality` canvas, packet for packet under
// the delay plot: R = 0 on the bottom edge, the top edge at R = 110. The
// canvas must outlive the plot.
class QualityPlot {
 public:
  explicit QualityPlot(PlotCanvas& canvas) : canvas_(canvas) {}
  QualityPlot(const QualityPlot&) = delete;
  QualityPlot& operator=(const QualityPlot&) = delete;

  // Clears the canvas and draws the R grid. delayPlotWidth: the delay plot's
  // width in twips, the right end of the grid; xStep: twips per packet.
  void prepare(float delayPlotWidth, float xStep);
  // One packet (index from 1): black segment to its running R, then its marker.
  void plotPacket(std::int64_t index, double runningR);

 private:
  float yOf(float r) const { return height_ - r * rScale_; }

  PlotCanvas& canvas_;
  float xStep_ = 0;
  float height_ = 0;
  float rScale_ = 0;  // twips per R unit
  float previousX_ = 0;
  float previousY_ = 0;
};

}  // namespace linkwright
