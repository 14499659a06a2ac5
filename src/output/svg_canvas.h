#pragma once

#include <iosfwd>
#include <string>

#include "output/plot_canvas.h"

namespace linkwright {

// A canvas that keeps each operation as one SVG element, in drawing order,
// in twips (the viewBox is the inner size, 15 twips to a pixel):
//   clear       <rect x="0" y="0" width="W" height="H" fill="#ffffff"/>
//   drawLine    <line x1=".." y1=".." x2=".." y2=".." stroke="#rrggbb"/>
//   setPoint    <circle cx=".." cy=".." r="7.5" fill="#000000"/>
//   printNumber <text x=".." y=".." ...>numberText</text>, top-left at the text position
// Scripts read these files back, so this mapping stays as it is. Numbers are
// written shortest round-trip; the foreground colour is black. Like a real
// canvas, clear wipes what was drawn: the document starts again at its rect.
class SvgCanvas final : public PlotCanvas {
 public:
  // How far printNumber moves the text position down: the line spacing of
  // the 8 pt sans-serif face the raster canvas prints in (12.8 pixels).
  static constexpr float kLineHeightTwips = 192;
  // The face size, 8 pt, in twips.
  static constexpr float kFontSizeTwips = 160;

  SvgCanvas(float widthTwips, float heightTwips);

  void clear() override;
  void drawLine(float x1, float y1, float x2, float y2, Rgb colour) override;
  void drawLine(float x1, float y1, float x2, float y2) override;
  void setPoint(float x, float y) override;
  void printNumber(double value) override;
  float scaleWidth() const override { return width_; }
  float scaleHeight() const override { return height_; }

  // The elements drawn so far, one per line.
  const std::string& elements() const { return elements_; }
  // The whole document.
  void write(std::ostream& out) const;
  // Writes the document to a file, whole or not at all; throws RunError
  // (kFileError) naming the path and the reason when it cannot.
  void save(const std::string& path) const;

 private:
  float width_;
  float height_;
  float textX_ = 0;
  float textY_ = 0;
  std::string elements_;
};

}  // namespace linkwright
