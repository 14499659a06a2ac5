#pragma once

#include <cstdint>

#include "engine/loss_stage.h"

namespace linkwright {

// What became of a packet: played out, discarded by the jitter buffer after
// it arrived, or lost on the path. Lost and discarded are the impaired ones.
enum class PacketFate { kPlayed, kDiscarded, kLost };

// What the packet loop knows about one packet once it is classified: facts
// only; the plots, the log and the metrics decide what to make of them.
struct PacketOutcome {
  std::int64_t index = 0;  // from 1
  PacketFate fate = PacketFate::kPlayed;
  bool startsSecond = false;  // the packet begins a new second of the call
  // The stages that lost the packet; not 0 exactly when it is lost.
  LossStageMask lossStages = 0;
  DiscardReason discardReason = DiscardReason::kNone;  // kNone unless discarded

  // The queueing sum's terms, as each segment returned them (ms).
  double localLanMs = 0;
  double localAccessMs = 0;
  double remoteAccessMs = 0;
  double remoteLanMs = 0;
  double pathVariationMs = 0;  // the random term of the queueing sum
  double drainHoldMs = 0;      // what the no-overtaking rule added, >= 0
  double queueingDelay = 0;    // ms; the clamped sum, -1000 for a lost packet
  double flapOffset = 0;       // ms
  double coreJitter = 0;       // ms
  double networkDelay = 0;     // ms; computed only when not lost
  double loggedDelay = 0;      // ms: fixed, queueing, jitter, flap, codec and buffer delay

  bool lost() const { return fate == PacketFate::kLost; }
  bool discarded() const { return fate == PacketFate::kDiscarded; }
  bool impaired() const { return fate != PacketFate::kPlayed; }
};

// Each packet adds 1 to exactly one of these.
struct PacketCounters {
  std::int64_t lostCount = 0;
  std::int64_t discardedCount = 0;
  std::int64_t playedCount = 0;

  std::int64_t packets() const { return lostCount + discardedCount + playedCount; }
};

}  // namespace linkwright
