#pragma once

#include <QRect>

#include "output/canvas_geometry.h"

namespace linkwright {

// The layout is given in twips (kTwipsPerPixel to a logical pixel), so the
// window and its canvases keep their twip sizes on every screen (Qt scales
// logical pixels to device pixels on high-DPI screens).
constexpr int twipsToPixels(int twips) {
  return twips / kTwipsPerPixel;
}

// A rectangle given as left, top, width and height in twips, in pixels.
constexpr QRect twipsRect(int left, int top, int width, int height) {
  return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
               twipsToPixels(height));
}

}  // namespace linkwright
