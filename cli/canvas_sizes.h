#pragma once

namespace linkwright {

// The inner sizes of the window's two canvases, in twips: the controls less
// their 2-pixel borders. The delay canvas's width sets the packet count.
inline constexpr float kDelayCanvasWidthTwips = 10275;
inline constexpr float kDelayCanvasHeightTwips = 2115;
inline constexpr float kQualityCanvasHeightTwips = 1755;

}  // namespace linkwright
