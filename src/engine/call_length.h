#pragma once

#include <cstdint>

#include "base/duration.h"
#include "engine/packet_timing.h"

namespace linkwright {

// How long a call is. The classic form sets it by the delay plot's width and
// the zoom: one packet of the classic interval every hscale/10 twips, divided
// in single precision as the plots place packets, so the plots and the run
// agree on the count. A call of another packet interval lasts as long and
// spans the same width: its packets are fewer or more, each step wider or
// narrower.
struct CallLength {
  float plotWidthTwips = 0;  // the width the call's packets are laid across
};

// Twips per packet of `interval` at a zoom of `hscale`.
float packetStepTwips(int hscale, Milliseconds interval = kClassicPacketInterval);

// The packet count the run derives for packets of `interval`: packets
// 1 .. floor(count) are sent. It may be fractional, below one, or not finite
// for a zoom of 0. At the classic interval it is the single-precision
// quotient of width and step.
double packetCount(CallLength length, int hscale, Milliseconds interval = kClassicPacketInterval);

// The whole packets of packetCount, 0 where there is none.
std::int64_t wholePackets(CallLength length, int hscale,
                          Milliseconds interval = kClassicPacketInterval);

// The call length that holds `seconds` of classic packets at a zoom of
// `hscale`, its packet count a whole number even in single precision.
CallLength callLengthForDuration(double seconds, int hscale);

// How long `packets` packets of `interval` each last.
Seconds callDuration(std::int64_t packets, Milliseconds interval);

}  // namespace linkwright
