#pragma once

#include <string>

#include "output/plot_canvas.h"

namespace linkwright {

// The texts of the canvases that write their drawing down (SVG elements,
// recorded operations), appended to `out`.

// The shortest text that reads back as the same number.
void appendShortest(std::string& out, float value);
void appendShortest(std::string& out, double value);
// "#rrggbb", lower-case hex.
void appendHexColour(std::string& out, Rgb colour);

}  // namespace linkwright
