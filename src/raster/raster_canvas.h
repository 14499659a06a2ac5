#pragma once

#include <QFont>
#include <QImage>
#include <functional>
#include <string>

#include "output/canvas_geometry.h"
#include "output/plot_canvas.h"

namespace linkwright {

// A plot canvas kept as an image, 15 twips to a logical pixel, drawn at a
// device pixel ratio: white background, solid lines one device pixel wide
// without antialiasing, black foreground, numbers in a sans-serif 8 pt face
// without background. Everything is clipped at the edges. Needs a
// QGuiApplication for its font.
class RasterCanvas final : public PlotCanvas {
 public:
  // The inner size in twips; the image is that many logical pixels / 15,
  // rounded up, times devicePixelRatio. Starts white.
  RasterCanvas(float widthTwips, float heightTwips, qreal devicePixelRatio = 1);
  RasterCanvas(const RasterCanvas&) = delete;
  RasterCanvas& operator=(const RasterCanvas&) = delete;

  void clear() override;
  void drawLine(float x1, float y1, float x2, float y2, Rgb colour) override;
  void drawLine(float x1, float y1, float x2, float y2) override;
  void setPoint(float x, float y) override;
  void printNumber(double value) override;
  float scaleWidth() const override { return widthTwips_; }
  float scaleHeight() const override { return heightTwips_; }

  // The drawing so far, with its device pixel ratio set. Reading it re-arms
  // the change hook.
  const QImage& image() const;
  // Writes the image as a PNG; throws RunError (kFileError) naming the path.
  void savePng(const std::string& path) const;

  // Called once after the image changes, and again only after image() has
  // been read since: a widget can call update() here without being flooded
  // by the thousands of lines of a run.
  void setChangeHook(std::function<void()> hook);

  // The face numbers are printed in; also sets how far a printed number
  // moves the text position down (the face's line spacing).
  void setFont(const QFont& font);
  const QFont& font() const { return font_; }
  float lineHeightTwips() const { return lineHeightTwips_; }

 private:
  void changed();
  void plot(int x, int y, QRgb colour);
  void rasterLine(float x1, float y1, float x2, float y2, QRgb colour);

  float widthTwips_;
  float heightTwips_;
  double pixelsPerTwip_;  // device pixels
  QImage image_;
  QFont font_;
  float lineHeightTwips_ = 0;
  float textX_ = 0;
  float textY_ = 0;
  std::function<void()> changeHook_;
  mutable bool hookArmed_ = true;
};

}  // namespace linkwright
