// Built instead of png_plots.cpp when there is no Qt: --png is refused before
// anything is run, so only isAvailable() is ever called.
#include <stdexcept>

#include "png_plots.h"

namespace linkwright {

struct PngPlots::State {};

bool PngPlots::isAvailable() {
  return false;
}

PngPlots::PngPlots(float) {
  throw std::logic_error("image export is not built in");
}
PngPlots::~PngPlots() = default;

PlotCanvas& PngPlots::delayCanvas() {
  throw std::logic_error("image export is not built in");
}
PlotCanvas& PngPlots::qualityCanvas() {
  throw std::logic_error("image export is not built in");
}
void PngPlots::save(const std::string&) {
  throw std::logic_error("image export is not built in");
}

}  // namespace linkwright
