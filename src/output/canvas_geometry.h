#pragma once

namespace linkwright {

// The classic window is laid out in twips; one logical pixel is 15 twips.
inline constexpr int kTwipsPerPixel = 15;

// The plot controls' border, on each side.
inline constexpr int kCanvasBorderPixels = 2;
inline constexpr int kCanvasBorderTwips = kCanvasBorderPixels * kTwipsPerPixel;

// The two plot controls' outer sizes in the window, in twips.
inline constexpr int kPlotControlWidthTwips = 10335;
inline constexpr int kDelayControlHeightTwips = 2175;
inline constexpr int kQualityControlHeightTwips = 1815;

// The areas inside their borders, which the plots draw on. The delay
// canvas's width sets the number of packets of a run (plot_call_length.h).
inline constexpr float kDelayCanvasWidthTwips = kPlotControlWidthTwips - 2 * kCanvasBorderTwips;
inline constexpr float kDelayCanvasHeightTwips = kDelayControlHeightTwips - 2 * kCanvasBorderTwips;
inline constexpr float kQualityCanvasWidthTwips = kDelayCanvasWidthTwips;
inline constexpr float kQualityCanvasHeightTwips =
    kQualityControlHeightTwips - 2 * kCanvasBorderTwips;

static_assert(kDelayCanvasWidthTwips == 10275 && kDelayCanvasHeightTwips == 2115 &&
              kQualityCanvasHeightTwips == 1755);

}  // namespace linkwright
