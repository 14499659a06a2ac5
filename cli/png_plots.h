#pragma once

#include <memory>
#include <string>

#include "output/plot_canvas.h"

namespace linkwright {

// The last run's two plots drawn as the window draws them, for --png. Only
// builds with Qt have it; elsewhere isAvailable() is false and nothing else
// may be called.
class PngPlots {
 public:
  static bool isAvailable();

  // Starts the image machinery (on Qt's offscreen platform unless
  // QT_QPA_PLATFORM names another) and makes the two canvases: the delay
  // plot's widthTwips x 2115 twips, the quality plot's widthTwips x 1755.
  explicit PngPlots(float widthTwips);
  ~PngPlots();
  PngPlots(const PngPlots&) = delete;
  PngPlots& operator=(const PngPlots&) = delete;

  PlotCanvas& delayCanvas();
  PlotCanvas& qualityCanvas();
  // Writes prefix-delay.png and prefix-quality.png; throws OutputError
  // naming the file that could not be written.
  void save(const std::string& prefix);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace linkwright
