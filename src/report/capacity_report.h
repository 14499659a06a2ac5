#pragma once

#include <string>
#include <vector>

#include "metrics/path_capacity.h"

namespace linkwright {

// --capacity: each link's per-call bandwidth and the calls that fit, then
// the Erlang B demand when one is asked for; numbers with the separator.
std::vector<std::string> capacityReportLines(const PathCapacity& capacity, char decimalSeparator);

// {"codec", "packetIntervalMs", "header", "payloadBytes", "headerBytes",
// "ipBytes", "voiceSharePct", "blockingPct", "callsThatFit", "erlangs",
// "circuits", "links": {"localLan": {...}, ...}}: every figure unrounded.
std::string jsonCapacity(const PathCapacity& capacity);

// A run's JSON line with "capacity" as its last member.
std::string withCapacityMember(std::string jsonLine, const PathCapacity& capacity);

}  // namespace linkwright
