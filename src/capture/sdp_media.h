#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linkwright {

// One a=rtpmap line: a payload type named by the session.
struct SdpPayloadMap {
  int payloadType = 0;
  std::string encoding;  // as SDP writes it: "PCMU", "opus", "telephone-event"
  int clockHz = 0;

  friend bool operator==(const SdpPayloadMap&, const SdpPayloadMap&) = default;
};

// One m= line of a session description with what applies to it: where its
// RTP goes and what its payload types are.
struct SdpMedia {
  std::string kind;     // "audio", "video", "image"
  std::string address;  // the c= address (the media's, else the session's), as inet_ntop writes it
  std::uint16_t port = 0;
  std::vector<int> payloadTypes;     // as the m= line lists them
  std::vector<SdpPayloadMap> rtpmaps;
  std::optional<double> ptimeMs;

  friend bool operator==(const SdpMedia&, const SdpMedia&) = default;
};

// The media of the session description in a SIP message (a request or a
// response whose body starts after the blank line), or of a bare description.
// Text that is not SIP gives none.
std::vector<SdpMedia> sdpMediaOfSip(std::string_view message);

// Whether a payload starts as a SIP message does (a request line or
// "SIP/2.0"): a cheap test before reading it.
bool looksLikeSip(std::string_view payload);

}  // namespace linkwright
