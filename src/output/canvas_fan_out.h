#pragma once

#include <vector>

#include "output/plot_canvas.h"

namespace linkwright {

// One plot drawn on several canvases of the same size at once (an SVG and a
// PNG of the same run); the first canvas gives the size.
class CanvasFanOut final : public PlotCanvas {
 public:
  // The canvas is not owned and must outlive the drawing.
  void add(PlotCanvas& canvas) { canvases_.push_back(&canvas); }
  // What a run should draw on: the one canvas itself when there is only one,
  // so a plain run pays for no loop per line.
  PlotCanvas& target() { return canvases_.size() == 1 ? *canvases_.front() : *this; }

  void clear() override {
    for (PlotCanvas* canvas : canvases_) canvas->clear();
  }
  void drawLine(float x1, float y1, float x2, float y2, Rgb colour) override {
    for (PlotCanvas* canvas : canvases_) canvas->drawLine(x1, y1, x2, y2, colour);
  }
  void drawLine(float x1, float y1, float x2, float y2) override {
    for (PlotCanvas* canvas : canvases_) canvas->drawLine(x1, y1, x2, y2);
  }
  void setPoint(float x, float y) override {
    for (PlotCanvas* canvas : canvases_) canvas->setPoint(x, y);
  }
  void printNumber(double value) override {
    for (PlotCanvas* canvas : canvases_) canvas->printNumber(value);
  }
  float scaleWidth() const override { return canvases_.front()->scaleWidth(); }
  float scaleHeight() const override { return canvases_.front()->scaleHeight(); }

 private:
  std::vector<PlotCanvas*> canvases_;
};

}  // namespace linkwright
