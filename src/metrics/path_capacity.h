#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "scenario/codec_table.h"
#include "scenario/link_framing_table.h"
#include "scenario/scenario.h"
#include "scenario/voice_header_table.h"

namespace linkwright {

// What the capacity of a path is asked for: the packet interval, the
// headers in front of the payload, the share of a link voice may take, and
// optionally a busy hour's traffic to be carried at a blocking.
struct CapacityRequest {
  double packetIntervalMs = kVoiceFrameMs;
  VoiceHeaderRow header = kVoiceHeaderTable[0];
  double voiceSharePct = 100;
  std::optional<double> erlangs;  // --erlangs: the busy hour's traffic
  double blockingPct = 1;         // the blocking it and the calls that fit are taken at
};

// One link of the path, one direction of one call on it.
struct LinkCapacity {
  std::string_view key;    // "localLan", ... as JSON names it
  std::string_view label;  // "Local LAN", ...
  std::string_view type;   // the link type's catalogue text
  double rateKbps = 0;
  LinkFramingRow framing;
  double packetBytes = 0;  // one voice packet on the link, framing included
  double callKbps = 0;     // one call, one direction
  double occupancyPct = 0;
  double freeKbps = 0;            // the rate its occupancy leaves, from 0 to the rate
  std::int64_t callsAtFree = 0;   // calls within the free rate
  std::int64_t callsAtShare = 0;  // calls within the voice share of the rate
  // The traffic the calls at the free rate take at the request's blocking,
  // offered and carried (offered less the blocked share).
  double offeredErlangs = 0;
  double carriedErlangs = 0;
  // With erlangs requested: the circuits' rate, and whether it fits in the
  // free rate and in the voice share.
  double circuitsKbps = 0;
  bool circuitsFitFree = false;
  bool circuitsFitShare = false;
};

// Per-call bandwidth and the calls that fit, for each link of the path (the
// core, which has no rate, is left out), in path order.
struct PathCapacity {
  std::string_view codec;
  double packetIntervalMs = 0;
  std::string_view header;
  double payloadBytes = 0;  // the codec's voice in one packet
  double headerBytes = 0;
  double ipBytes = 0;  // payload and headers, before any link's framing
  double voiceSharePct = 0;
  double blockingPct = 0;
  std::optional<double> erlangs;
  std::int64_t circuits = 0;  // the circuits `erlangs` needs at the blocking
  std::vector<LinkCapacity> links;

  // The calls the whole path fits: the fewest of any link at its free rate.
  std::int64_t callsThatFit() const;
};

// The capacity of the scenario's path. Reads the link types, occupancies
// and codec as a run does (occupancies by the strict rule with
// `decimalSeparator`), throwing the RunError a run would for a text that
// names no entry or is not a number.
PathCapacity pathCapacity(const Scenario& scenario, const CapacityRequest& request,
                          char decimalSeparator = '.');

// The voice payload of one packet of `codec` at `packetIntervalMs`: whole
// coder frames, as many as the interval holds.
double voicePayloadBytes(const CodecRow& codec, double packetIntervalMs);

}  // namespace linkwright
