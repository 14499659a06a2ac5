#pragma once

#include <optional>
#include <string>
#include <vector>

#include "capture/capture_arrivals.h"
#include "capture/rtp_payload_table.h"
#include "capture/sdp_media.h"

namespace linkwright {

// Where a stream's encoding and clock were learnt.
enum class MediaFrom { kUnknown, kSdp, kPayloadType, kOption };

// What a payload type of a stream carries.
struct MediaDescription {
  std::string encoding;  // as SDP writes it; empty when unknown
  int clockHz = 0;       // 0 when unknown
  RtpMedia media = RtpMedia::kAudio;
  MediaFrom from = MediaFrom::kUnknown;
  std::optional<double> ptimeMs;  // the SDP's a=ptime

  bool known() const { return from != MediaFrom::kUnknown; }
  bool isEvent() const;          // telephone events (RFC 4733)
  bool isComfortNoise() const;   // comfort noise (RFC 3389)
};

// --payload-type PT=ENCODING/CLOCK: the user's word for a payload type.
struct PayloadTypeOption {
  int payloadType = 0;
  std::string encoding;
  int clockHz = 0;
};

// Parses "96=opus/48000"; throws std::invalid_argument naming what is wrong.
PayloadTypeOption parsePayloadTypeOption(const std::string& text);

// The media a payload type of stream `id` carries: from the SDP that offers
// the stream's address and port (its destination, else its source, else the
// port alone), else RFC 3551's static types, else the user's options.
MediaDescription describePayloadType(const CaptureStreamId& id, int payloadType,
                                     const std::vector<SdpMedia>& sdp,
                                     const std::vector<PayloadTypeOption>& options);

// "sdp", "payload type", "option", or nullptr when unknown.
const char* mediaFromText(MediaFrom from);

}  // namespace linkwright
