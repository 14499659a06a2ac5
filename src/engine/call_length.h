#pragma once

#include <cstdint>

#include "base/duration.h"
#include "engine/packet_timing.h"

namespace linkwright {

// How long a call is, in packets of the classic interval. A call of another
// packet interval lasts as long: its packets are fewer or more. The count
// may be fractional, below one (no packet is sent) or not finite (the run
// stops); the front ends derive it, the classic form from its plot's width
// and zoom (output/plot_call_length.h).
struct CallLength {
  double classicPackets = 0;
};

// The packet count the run derives for packets of `interval`: packets
// 1 .. floor(count) are sent. At the classic interval it is the length's
// own count.
double packetCount(CallLength length, Milliseconds interval = kClassicPacketInterval);

// The whole packets of packetCount, 0 where there is none.
std::int64_t wholePackets(CallLength length, Milliseconds interval = kClassicPacketInterval);

// How long `packets` packets of `interval` each last.
Seconds callDuration(std::int64_t packets, Milliseconds interval);

}  // namespace linkwright
