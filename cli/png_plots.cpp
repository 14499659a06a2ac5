#include "png_plots.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "engine/run_error.h"
#include "output/canvas_geometry.h"
#include "raster/raster_canvas.h"
#include "raster/window_fonts.h"
#include "standard_output.h"

namespace linkwright {

namespace {

// Qt keeps references to these for the application's lifetime.
int qtArgc = 1;
char qtProgramName[] = "linkwright-cli";
char* qtArgv[] = {qtProgramName, nullptr};

// Qt's notes about its environment (no runtime directory, no display) are
// noise on a script's standard error; only its errors are passed on. A fatal
// one (a platform named in QT_QPA_PLATFORM that cannot start) ends the
// program with status 1 instead of an abort.
void reportQtErrors(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtCriticalMsg && type != QtFatalMsg) return;
  std::fprintf(stderr, "linkwright-cli: %s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::_Exit(1);
}

}  // namespace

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
    // No display is needed to draw into images; a platform the caller names
    // is still honoured.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(reportQtErrors);
    return std::make_unique<QGuiApplication>(qtArgc, qtArgv);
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
