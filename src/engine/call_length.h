#pragma once

#include <cstdint>

namespace linkwright {

// How long a call is. The classic form sets it by the delay plot's width and
// the zoom: one packet every hscale/10 twips, divided in single precision as
// the plots place packets, so the plots and the run agree on the count.
struct CallLength {
  float plotWidthTwips = 0;  // the width the call's packets are laid across
};

// Twips per packet at a zoom of `hscale`.
float packetStepTwips(int hscale);

// The packet count the run derives: packets 1 .. floor(count) are sent. It
// may be fractional, below one, or not finite for a zoom of 0.
float packetCount(CallLength length, int hscale);

// The whole packets of packetCount, 0 where there is none.
std::int64_t wholePackets(CallLength length, int hscale);

// The call length that holds `seconds` of packets of `frameMs` each at a zoom
// of `hscale`, its packet count a whole number even in single precision.
CallLength callLengthForDuration(double seconds, int hscale, double frameMs);

// How long `packets` packets of `frameMs` each last, in seconds.
double callSeconds(std::int64_t packets, double frameMs);

}  // namespace linkwright
