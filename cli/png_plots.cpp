/*
 * Draws the two plots for --png on raster canvases. State owns the image application and both
 * canvases, and the application is made first because members are built in declaration order. save
 * writes each canvas under the prefix and turns a RunError into an OutputError.
 */
#include "png_plots.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "engine/run_error.h"
#include "image_application.h"
#include "output/canvas_geometry.h"
#include "raster/raster_canvas.h"
#include "raster/window_fonts.h"
#include "standard_output.h"

namespace linkwright {

struct PngPlots::State {
  explicit State(float widthTwips)
      : application(makeApplication()),
        delay(widthTwips, kDelayCanvasHeightTwips),
        quality(widthTwips, kQualityCanvasHeightTwips) {
    // The window's canvases print in its standard font.
    delay.setFont(standardFont());
    quality.setFont(standardFont());
  }

  static std::unique_ptr<QGuiApplication> makeApplication() {
    return startImageApplication<QGuiApplication>();
  }

  std::unique_ptr<QGuiApplication> application;
  RasterCanvas delay;
  RasterCanvas quality;
};

bool PngPlots::isAvailable() {
  return true;
}

PngPlots::PngPlots(float widthTwips) : state_(std::make_unique<State>(widthTwips)) {}

PngPlots::~PngPlots() = default;

PlotCanvas& PngPlots::delayCanvas() {
  return state_->delay;
}

PlotCanvas& PngPlots::qualityCanvas() {
  return state_->quality;
}

void PngPlots::save(const std::string& prefix) {
  for (const auto& [canvas, suffix] :
       {std::pair{&state_->delay, "-delay.png"}, std::pair{&state_->quality, "-quality.png"}}) {
    try {
      canvas->savePng(prefix + suffix);
    } catch (const RunError& error) {
      throw OutputError(std::string(runErrorKindWords(error.kind())) + ": " + error.detail());
    }
  }
}

}  // namespace linkwright
