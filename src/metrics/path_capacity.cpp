/*
 * Works out, for each of the four links around the path's core, how many bytes one voice packet
 * takes with that link's framing, the rate one call takes in one direction, and how many whole
 * calls fit in the link's free rate and in its voice share. The codec, link types and occupancies
 * are read and checked against the catalogues first, and a bad setting stops the work with a
 * RunError. When erlangs are requested, the circuits they need at the blocking are computed once
 * for the path and then checked against every link.
 */
#include "metrics/path_capacity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/run_error.h"
#include "metrics/erlang_b.h"
#include "scenario/number_parsing.h"
#include "scenario/path_side.h"
#include "scenario/setting_registry.h"

namespace linkwright {

namespace {

// Throws for the member's setting name and the offending text and never returns, so a caller can
// use a checked value on the next line.
[[noreturn]] void stop(RunErrorKind kind, ScenarioMember member, const std::string& text) {
  throw RunError(kind, std::string(settingName(member)), text);
}

// No selection, or an index at or past the catalogue's end, stops with kInvalidIndex, so the
// caller's indexing of the catalogue stays in range.
std::size_t selectedIndex(const Scenario& s, ListSetting Scenario::*member, Catalogue catalogue) {
  const ListSetting& setting = s.*member;
  if (!setting.selected || *setting.selected >= catalogue.size()) {
    stop(RunErrorKind::kInvalidIndex, member, setting.text);
  }
  return *setting.selected;
}

// Out of range stops with kOverflow and any other parse failure with kTypeMismatch; no bound to
// 0..100 is applied here.
double occupancyPct(const Scenario& s, std::string Scenario::*member, char separator) {
  const std::string& text = s.*member;
  const ParsedNumber parsed = parseStrictNumber(text, separator);
  if (parsed.status == ParsedNumber::Status::kOutOfRange) {
    stop(RunErrorKind::kOverflow, member, text);
  }
  if (parsed.status != ParsedNumber::Status::kOk) stop(RunErrorKind::kTypeMismatch, member, text);
  return parsed.value;
}

// Whole calls of `callKbps` within `kbps`.
std::int64_t callsWithin(double kbps, double callKbps) {
  // The negated comparisons also turn a NaN on either side into no calls. For example, 1536 kbps
  // at 87.2 kbps a call gives 17.6, which floors to 17.
  if (!(kbps > 0) || !(callKbps > 0)) return 0;
  // A rate that holds n calls exactly is not cut short by rounding.
  return static_cast<std::int64_t>(std::floor(kbps / callKbps * (1 + 1e-12)));
}

// Where a link sits and which catalogue its type and occupancy come from: LAN catalogue values are
// scaled by 1000 to kbps, access values are used as they are.
struct LinkPlace {
  std::string_view key;
  std::string_view label;
  Side side;
  bool lan;
};

// The links in path order, the core between the two sides left out.
constexpr LinkPlace kLinkPlaces[] = {
    {"localLan", "Local LAN", Side::kLocal, true},
    {"localAccess", "Local access link", Side::kLocal, false},
    {"remoteAccess", "Remote access link", Side::kRemote, false},
    {"remoteLan", "Remote LAN", Side::kRemote, true},
};

}  // namespace

double voicePayloadBytes(const CodecRow& codec, double packetIntervalMs) {
  return codec.payloadBytesAt(packetIntervalMs);
}

// -1 marks that no link has been seen yet, so a path with no links gives 0.
std::int64_t PathCapacity::callsThatFit() const {
  std::int64_t fewest = -1;
  for (const LinkCapacity& link : links) {
    if (fewest < 0 || link.callsAtFree < fewest) fewest = link.callsAtFree;
  }
  return std::max<std::int64_t>(fewest, 0);
}

PathCapacity pathCapacity(const Scenario& scenario, const CapacityRequest& request,
                          char decimalSeparator) {
  // The index is checked against the catalogue, then its value is looked up again; a value with no
  // codec row also stops as kInvalidIndex.
  const std::size_t codecIndex = selectedIndex(scenario, &Scenario::codec, kCodecs);
  const CodecRow* codec = findCodec(kCodecs[codecIndex].value);
  if (codec == nullptr) stop(RunErrorKind::kInvalidIndex, &Scenario::codec, scenario.codec.text);

  PathCapacity path;
  path.codec = codec->text;
  path.packetIntervalMs = request.packetIntervalMs;
  path.header = request.header.text;
  path.payloadBytes = voicePayloadBytes(*codec, request.packetIntervalMs);
  path.headerBytes = request.header.bytes;
  path.ipBytes = path.payloadBytes + path.headerBytes;
  path.voiceSharePct = request.voiceSharePct;
  path.blockingPct = request.blockingPct;
  path.erlangs = request.erlangs;
  // Percent to fraction: 1 % becomes 0.01.
  const double blocking = request.blockingPct / 100;
  // Without erlangs the circuits stay 0 and the circuit fields of every link keep their defaults.
  if (request.erlangs) path.circuits = erlangBCircuits(*request.erlangs, blocking);
  // For example, a 20 ms interval gives 50 packets a second.
  const double packetsPerSecond = 1000 / request.packetIntervalMs;

  for (const LinkPlace& place : kLinkPlaces) {
    const SideMembers side = sideMembers(place.side);
    LinkCapacity link;
    link.key = place.key;
    link.label = place.label;
    std::string Scenario::*occupancy = nullptr;
    if (place.lan) {
      const std::size_t index = selectedIndex(scenario, side.lanType, kLanTypes);
      link.type = kLanTypes[index].text;
      link.rateKbps = 1000.0 * kLanTypes[index].value;
      link.framing = framingRow(kLanFramings[index].framing);
      occupancy = side.lanOccupancyPct;
    } else {
      const std::size_t index = selectedIndex(scenario, side.accessLinkType, kAccessLinkTypes);
      link.type = kAccessLinkTypes[index].text;
      link.rateKbps = kAccessLinkTypes[index].value;
      link.framing = framingRow(kAccessLinkFramings[index].framing);
      occupancy = side.accessOccupancyPct;
    }
    link.occupancyPct = occupancyPct(scenario, occupancy, decimalSeparator);
    // The link's framing is added to the same IP packet on every link, so only the framing differs
    // between links.
    link.packetBytes = link.framing.linkBytes(path.ipBytes);
    // For example, 218 bytes on the link at 50 packets a second: 218 × 8 × 50 / 1000 = 87.2 kbps.
    link.callKbps = link.packetBytes * 8 * packetsPerSecond / 1000;
    // Occupancy above 100 % gives 0 free, below 0 % the full rate; 2048 kbps at 25 % leaves 1536.
    link.freeKbps = std::clamp(link.rateKbps * (1 - link.occupancyPct / 100), 0.0, link.rateKbps);
    link.callsAtFree = callsWithin(link.freeKbps, link.callKbps);
    // The voice share is taken of the full rate, not of the free rate.
    link.callsAtShare = callsWithin(link.rateKbps * request.voiceSharePct / 100, link.callKbps);
    // The traffic the free-rate calls can offer at the blocking; the carried part keeps 1 −
    // blocking of it, so 99 % at 1 %.
    link.offeredErlangs = erlangBTraffic(link.callsAtFree, blocking);
    link.carriedErlangs = link.offeredErlangs * (1 - blocking);
    if (request.erlangs) {
      link.circuitsKbps = static_cast<double>(path.circuits) * link.callKbps;
      link.circuitsFitFree = path.circuits <= link.callsAtFree;
      link.circuitsFitShare = path.circuits <= link.callsAtShare;
    }
    path.links.push_back(link);
  }
  return path;
}

}  // namespace linkwright
