#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scenario/path_side.h"
#include "scenario/scenario.h"

namespace linkwright {

// One direction of one call on an access link, in kbit/s: its link bytes
// once every packet interval.
inline double callKbps(double linkPacketBytes, double packetIntervalMs) {
  return 8 * linkPacketBytes / packetIntervalMs;
}

// The occupancy (% of the link's rate) the simulated call meets where
// `otherCalls` calls of `callKbpsEach` share a link of `rateKbps` set to
// `occupancyPct`. The others fill what the occupancy leaves and no more: a
// link they would overfill is held at 100 %, and one set above 100 % stays
// as set.
double occupancyWithOtherCalls(double occupancyPct, double otherCalls, double callKbpsEach,
                               double rateKbps);

// An access link as the calls sharing it see it, at the run's packet
// settings.
struct SharedAccessLink {
  Side side = Side::kLocal;
  std::string_view label;  // "Local access link"
  std::string_view type;   // the link type's catalogue text
  double rateKbps = 0;
  double occupancyPct = 0;  // as set
  double callKbps = 0;      // one call, one direction, the run's voice packet on this link
  double freeKbps = 0;      // the rate the occupancy leaves, from 0 to the rate
  std::int64_t callsAtFree = 0;
};

// Both access links, local first; none when a setting they need names no
// entry or is not a number (a run stops on it and says why).
std::optional<std::array<SharedAccessLink, 2>> sharedAccessLinks(const Scenario& scenario,
                                                                 char decimalSeparator = '.');

// The most calls both access links carry within their free rates, or none
// as above.
std::optional<std::int64_t> callsThatFitAccessLinks(const Scenario& scenario,
                                                    char decimalSeparator = '.');

// What a run does where the calls need more than an access link's free rate,
// naming the links, the calls and the rates; "" where they fit or the
// settings cannot be read.
std::string callsOverfillProblem(const Scenario& scenario, char decimalSeparator = '.');

}  // namespace linkwright
