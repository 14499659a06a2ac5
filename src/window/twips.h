#pragma once

#include <QRect>

namespace linkwright {

// The layout is given in twips; one logical pixel is 15 twips, so the window
// and its canvases keep their twip sizes on every screen (Qt scales logical
// pixels to device pixels on high-DPI screens).
inline constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPixels(int twips) {
  return twips / kTwipsPerPixel;
}

// A rectangle given as left, top, width and height in twips, in pixels.
constexpr QRect twipsRect(int left, int top, int width, int height) {
  return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
               twipsToPixels(height));
}

}  // namespace linkwright
