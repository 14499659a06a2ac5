/*
 * Works out which encoding, clock and media kind an RTP payload type carries in a captured stream,
 * and parses the --payload-type option that supplies one by hand. describePayloadType uses matchOf
 * to pick the SDP media section that best fits the stream. Failing that, it falls back to the
 * static payload-type table, then to the parsed options. It tags the result with the source it
 * came from, and mediaFromText names that source.
 */
#include "capture/media_description.h"

#include <charconv>
#include <stdexcept>

namespace linkwright {

namespace {

// ASCII case-insensitive equality, so "cn" matches "CN"; bytes outside A to Z compare as they are.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A session that lists this payload type, matched by how surely it is the
// stream's: 4 the destination address and port, 3 the source's (symmetric
// RTP), 2 the destination port, 1 the source port (addresses rewritten by
// NAT); 0 none.
int matchOf(const SdpMedia& media, const CaptureStreamId& id) {
  if (media.port == id.destinationPort && media.address == id.destinationAddress) return 4;
  if (media.port == id.sourcePort && media.address == id.sourceAddress) return 3;
  if (media.port == id.destinationPort) return 2;
  if (media.port == id.sourcePort) return 1;
  return 0;
}

// The whole text must be a decimal int: "96" parses, while "", "96x" and "+96" give nullopt, since
// from_chars takes no plus sign and leftovers are refused.
std::optional<int> parsedInteger(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool MediaDescription::isEvent() const {
  return sameLetters(encoding, "telephone-event");
}

bool MediaDescription::isComfortNoise() const {
  return sameLetters(encoding, "CN");
}

PayloadTypeOption parsePayloadTypeOption(const std::string& text) {
  const std::size_t equals = text.find('=');
  // The slash is sought from the '=' on, so a slash in the type part is not taken; slash == equals
  // + 1 means an empty encoding.
  const std::size_t slash = text.find('/', equals == std::string::npos ? 0 : equals);
  if (equals == std::string::npos || slash == std::string::npos || slash == equals + 1) {
    throw std::invalid_argument("--payload-type takes PT=ENCODING/CLOCK (as 96=opus/48000), not " +
                                text);
  }
  const auto type = parsedInteger(std::string_view(text).substr(0, equals));
  if (!type || *type < 0 || *type > 127) {
    throw std::invalid_argument("--payload-type: the payload type is a number from 0 to 127, not " +
                                text.substr(0, equals));
  }
  // "96=opus/48000/2" gives type 96, encoding "opus" and clock "48000" once the channel count is
  // cut.
  std::string_view clock = std::string_view(text).substr(slash + 1);
  clock = clock.substr(0, clock.find('/'));  // channels, as SDP may add
  const auto clockHz = parsedInteger(clock);
  if (!clockHz || *clockHz <= 0) {
    throw std::invalid_argument("--payload-type: the clock is a rate in Hz above 0, not " +
                                std::string(clock));
  }
  return PayloadTypeOption{*type, text.substr(equals + 1, slash - equals - 1), *clockHz};
}

MediaDescription describePayloadType(const CaptureStreamId& id, int payloadType,
                                     const std::vector<SdpMedia>& sdp,
                                     const std::vector<PayloadTypeOption>& options) {
  MediaDescription description;
  // best starts at 0, so a session matching no port is never chosen. A later session replaces the
  // chosen one only by matching strictly better, so on a tie the earlier one stays.
  int best = 0;
  const SdpMedia* bestMedia = nullptr;
  const SdpPayloadMap* bestMap = nullptr;
  for (const SdpMedia& media : sdp) {
    const int match = matchOf(media, id);
    if (match <= best) continue;
    // An rtpmap line for the type sets bestMedia to this session, which skips the static-type
    // check below.
    for (const SdpPayloadMap& map : media.rtpmaps) {
      if (map.payloadType == payloadType) {
        best = match;
        bestMedia = &media;
        bestMap = &map;
        break;
      }
    }
    // A static type listed on the m= line without its rtpmap.
    if (bestMedia != &media && findStaticPayloadType(payloadType) != nullptr) {
      for (const int listed : media.payloadTypes) {
        if (listed == payloadType) {
          best = match;
          bestMedia = &media;
          bestMap = nullptr;
        }
      }
    }
  }
  const RtpPayloadRow* row = findStaticPayloadType(payloadType);
  if (bestMedia != nullptr) {
    description.from = MediaFrom::kSdp;
    description.ptimeMs = bestMedia->ptimeMs;
    // Any kind other than "video" is taken as audio.
    description.media = bestMedia->kind == "video" ? RtpMedia::kVideo : RtpMedia::kAudio;
    if (bestMap != nullptr) {
      description.encoding = bestMap->encoding;
      description.clockHz = bestMap->clockHz;
    } else {
      // row is non-null here: bestMap is null only when the static-type branch chose the session,
      // and that branch required findStaticPayloadType to find the type.
      description.encoding = std::string(row->encoding);
      description.clockHz = row->clockHz;
    }
    return description;
  }
  // Static types come before options, so an option naming a type the static table has is never
  // used.
  if (row != nullptr) {
    description.from = MediaFrom::kPayloadType;
    description.encoding = std::string(row->encoding);
    description.clockHz = row->clockHz;
    description.media = row->media;
    return description;
  }
  // The loop does not stop at a match, so the last option naming the type wins. With none, the
  // description stays unknown, with an empty encoding and clock 0.
  for (const PayloadTypeOption& option : options) {
    if (option.payloadType != payloadType) continue;
    description.from = MediaFrom::kOption;
    description.encoding = option.encoding;
    description.clockHz = option.clockHz;
    // A video clock by RTP's custom; the user names audio at audio rates.
    description.media = option.clockHz == 90000 ? RtpMedia::kVideo : RtpMedia::kAudio;
  }
  return description;
}

// nullptr for kUnknown and for any value outside the enum.
const char* mediaFromText(MediaFrom from) {
  switch (from) {
    case MediaFrom::kSdp:
      return "sdp";
    case MediaFrom::kPayloadType:
      return "payload type";
    case MediaFrom::kOption:
      return "option";
    case MediaFrom::kUnknown:
      break;
  }
  return nullptr;
}

}  // namespace linkwright
