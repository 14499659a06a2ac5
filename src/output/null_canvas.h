#pragma once

#include "output/plot_canvas.h"

namespace linkwright {

// A canvas that draws nothing, for runs without plots and for benchmarks
// that measure the run alone. Its only state is its size in twips.
class NullCanvas final : public PlotCanvas {
 public:
  NullCanvas(float widthTwips, float heightTwips) : width_(widthTwips), height_(heightTwips) {}

  void clear() override {}
  void drawLine(float, float, float, float, Rgb) override {}
  void drawLine(float, float, float, float) override {}
  void setPoint(float, float) override {}
  void printNumber(double) override {}
  float scaleWidth() const override { return width_; }
  float scaleHeight() const override { return height_; }
  bool discardsDrawing() const override { return true; }

 private:
  float width_;
  float height_;
};

}  // namespace linkwright
