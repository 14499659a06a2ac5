#pragma once

#include <cstdint>

namespace linkwright {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kLightGreen{0, 255, 0};
inline constexpr Rgb kLightCyan{0, 255, 255};
inline constexpr Rgb kLightRed{255, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// The colour of an index of the classic 16-colour palette.
Rgb paletteColour(int index);

// A plot's drawing surface, in twips (1/1440 inch) with y growing downwards
// from the top-left corner of the area inside the border. Drawing outside the
// area is clipped by the canvas.
class PlotCanvas {
 public:
  virtual ~PlotCanvas() = default;

  // Fills the area with the background colour; the text position goes to (0, 0).
  virtual void clear() = 0;
  // A one-pixel solid line in `colour`.
  virtual void drawLine(float x1, float y1, float x2, float y2, Rgb colour) = 0;
  // The same in the foreground colour.
  virtual void drawLine(float x1, float y1, float x2, float y2) = 0;
  // Sets one point to the foreground colour and moves the text position there.
  virtual void setPoint(float x, float y) = 0;
  // Prints numberText(value) with its top-left at the text position, without
  // background; the text position moves to the start of the next text line.
  virtual void printNumber(double value) = 0;
  // The inner size of the drawing area, in twips.
  virtual float scaleWidth() const = 0;
  virtual float scaleHeight() const = 0;
  // True for a canvas that throws every drawing away: a run then skips the
  // per-packet geometry of its plot, which is a good part of a run's cost.
  virtual bool discardsDrawing() const { return false; }
};

}  // namespace linkwright
