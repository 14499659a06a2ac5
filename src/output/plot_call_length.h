#pragma once

#include "engine/call_length.h"

namespace linkwright {

// The classic form sets a call's length by the delay plot's width and the
// zoom: one packet of the classic interval every hscale/10 twips, divided in
// single precision as the plots place packets, so the plots and the run agree
// on the count. A call of another packet interval spans the same width, each
// step wider or narrower.

// Twips per packet of `interval` at a zoom of `hscale`.
float packetStepTwips(int hscale, Milliseconds interval = kClassicPacketInterval);

// The call whose packets are laid across `widthTwips` at a zoom of `hscale`:
// the single-precision quotient of width and step, not finite for a zoom of 0.
CallLength callLengthAcross(float widthTwips, int hscale);

// The classic form's call: its packets laid across the delay canvas.
CallLength classicCallLength(int hscale);

// The plot width that holds `seconds` of classic packets at a zoom of
// `hscale`, its packet count a whole number even in single precision.
float plotWidthForDurationTwips(double seconds, int hscale);

// The call of `seconds` as laid across plotWidthForDurationTwips.
CallLength callLengthForDuration(double seconds, int hscale);

}  // namespace linkwright
