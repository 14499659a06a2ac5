#pragma once

#include <cstdint>
#include <string_view>

namespace linkwright {

// What the packet loop knows about one packet once it is classified.
struct PacketOutcome {
  std::int64_t index = 0;    // from 1
  bool lost = false;         // lost on the path
  bool discarded = false;    // arrived and discarded by the jitter buffer; never with lost
  double queueingDelay = 0;  // ms; -1000 once a lost packet is classified
  double flapOffset = 0;     // ms
  double coreJitter = 0;     // ms
  double networkDelay = 0;   // ms; computed only when not lost
  double loggedDelay = 0;    // ms
  std::string_view flag;     // "L", "D" or ""
  int colourCode = 0;        // 16-colour palette: 12 lost, 10 discarded, 0 played
};

// Each packet adds 1 to exactly one of these.
struct PacketCounters {
  std::int64_t lostCount = 0;
  std::int64_t discardedCount = 0;
  std::int64_t playedCount = 0;
};

}  // namespace linkwright
