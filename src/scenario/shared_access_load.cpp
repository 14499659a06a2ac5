/*
 * Works out, for both access links, what one call costs at the scenario's packet settings and how
 * many such calls fit in the rate the set occupancy leaves. sharedAccessLinks reads the selected
 * codec, packet interval, packet size and header, then each side's link type and occupancy, and
 * gives nothing if any of them cannot be read. callsThatFitAccessLinks and callsOverfillProblem
 * build on its result. occupancyWithOtherCalls stands apart: it adds other calls' load to an
 * occupancy.
 */
#include "scenario/shared_access_load.h"

#include <algorithm>
#include <cmath>

#include "base/shortest_number_text.h"
#include "scenario/catalogue.h"
#include "scenario/codec_table.h"
#include "scenario/link_framing_table.h"
#include "scenario/number_parsing.h"
#include "scenario/voice_header_table.h"

namespace linkwright {

namespace {

std::optional<std::size_t> selectedIndex(const ListSetting& setting, Catalogue catalogue) {
  // A selection past the catalogue's end counts as none, so the later indexing stays in bounds.
  if (!setting.selected || *setting.selected >= catalogue.size()) return std::nullopt;
  return setting.selected;
}

std::optional<double> strictValue(const std::string& text, char separator) {
  const ParsedNumber parsed = parseStrictNumber(text, separator);
  if (parsed.status != ParsedNumber::Status::kOk) return std::nullopt;
  return parsed.value;
}

std::string kbpsText(double kbps) {
  // Tenths of a kbit/s, as the capacity report gives rates.
  return shortestNumberText(std::round(kbps * 10) / 10) + " kbit/s";
}

}  // namespace

double occupancyWithOtherCalls(double occupancyPct, double otherCalls, double callKbpsEach,
                               double rateKbps) {
  // Example: a 100 kbit/s link set to 30 % with 4 other calls of 20 kbit/s. The others want 80 %,
  // which is clamped to the 70 % left, giving 100 %. A link set to 120 % has a cap of max(0, -20)
  // = 0, so it stays at 120.
  const double othersPct = otherCalls * callKbpsEach / rateKbps * 100;
  return occupancyPct + std::clamp(othersPct, 0.0, std::max(0.0, 100 - occupancyPct));
}

std::optional<std::array<SharedAccessLink, 2>> sharedAccessLinks(const Scenario& s,
                                                                 char separator) {
  const auto codecIndex = selectedIndex(s.codec, kCodecs);
  const auto intervalIndex = selectedIndex(s.packetInterval, kPacketIntervals);
  const auto sizeIndex = selectedIndex(s.voicePacketSize, kVoicePacketSizes);
  const auto headerIndex = selectedIndex(s.voiceHeader, kVoiceHeaders);
  if (!codecIndex || !intervalIndex || !sizeIndex || !headerIndex) return std::nullopt;
  const CodecRow* codec = findCodec(kCodecs[*codecIndex].value);
  if (codec == nullptr) return std::nullopt;
  const double intervalMs = kPacketIntervals[*intervalIndex].value;
  // With the codec's own packet size, the IP packet is the payload at this interval plus the
  // header bytes, and it is framed per link type below. Otherwise the fixed codec payload is the
  // size on both the IP and the link level, with no header or framing added.
  const bool codecOwn = static_cast<VoicePacketSize>(kVoicePacketSizes[*sizeIndex].value) ==
                        VoicePacketSize::kCodecOwn;
  const double ipBytes =
      codecOwn ? codec->payloadBytesAt(intervalMs) + kVoiceHeaderTable[*headerIndex].bytes
               : codec->payloadBytes;

  std::array<SharedAccessLink, 2> links;
  for (std::size_t i = 0; i < kSides.size(); ++i) {
    const SideMembers side = sideMembers(kSides[i]);
    const auto typeIndex = selectedIndex(s.*side.accessLinkType, kAccessLinkTypes);
    const auto occupancy = strictValue(s.*side.accessOccupancyPct, separator);
    // One unreadable side voids both links: the result is all or nothing.
    if (!typeIndex || !occupancy) return std::nullopt;
    SharedAccessLink& link = links[i];
    link.side = kSides[i];
    link.label = kSides[i] == Side::kLocal ? "Local access link" : "Remote access link";
    link.type = kAccessLinkTypes[*typeIndex].text;
    link.rateKbps = kAccessLinkTypes[*typeIndex].value;
    link.occupancyPct = *occupancy;
    const double linkBytes =
        codecOwn ? framingRow(kAccessLinkFramings[*typeIndex].framing).linkBytes(ipBytes) : ipBytes;
    link.callKbps = callKbps(linkBytes, intervalMs);
    // An occupancy above 100 % leaves 0 free; one below 0 % leaves the full rate.
    link.freeKbps = std::clamp(link.rateKbps * (1 - link.occupancyPct / 100), 0.0, link.rateKbps);
    // A rate that holds n calls exactly is not cut short by rounding.
    link.callsAtFree =
        link.callKbps > 0
            ? static_cast<std::int64_t>(std::floor(link.freeKbps / link.callKbps * (1 + 1e-12)))
            : 0;
  }
  return links;
}

std::optional<std::int64_t> callsThatFitAccessLinks(const Scenario& s, char separator) {
  const auto links = sharedAccessLinks(s, separator);
  if (!links) return std::nullopt;
  // The smaller count, since each call crosses both links.
  return std::min((*links)[0].callsAtFree, (*links)[1].callsAtFree);
}

std::string callsOverfillProblem(const Scenario& s, char separator) {
  const auto calls = strictValue(s.calls, separator);
  const auto links = sharedAccessLinks(s, separator);
  // A part of a call stops the run, which says so itself.
  if (!calls || !links || !(*calls > 1) || *calls != std::floor(*calls)) return {};
  std::string problem;
  for (const SharedAccessLink& link : *links) {
    const double needKbps = *calls * link.callKbps;
    // Each link is checked on its own and its problem is joined with "; ". A link that fits adds
    // nothing, so "" means both fit.
    if (static_cast<double>(link.callsAtFree) >= *calls) continue;
    if (!problem.empty()) problem += "; ";
    problem += shortestNumberText(*calls) + " calls need " + kbpsText(needKbps) + " on the " +
               std::string(link.label) + " (" + std::string(link.type) + "), more than its free " +
               kbpsText(link.freeKbps) + " of " + kbpsText(link.rateKbps) + " at " +
               shortestNumberText(link.occupancyPct) + " % occupancy, which fits " +
               std::to_string(link.callsAtFree);
  }
  return problem;
}

}  // namespace linkwright
