#pragma once

namespace linkwright {

// The plot width in twips that gives a call of `seconds` (50 packets a
// second) at a zoom of `hscale`: the packet count the run derives from it
// comes out whole, even in single precision.
double durationPlotWidthTwips(double seconds, int hscale);

}  // namespace linkwright
