#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linkwright {

// One RTP packet as a capture saw it arrive. Kept to 16 bytes: a capture of a
// long call holds millions of these.
struct CaptureArrival {
  std::int64_t arrivalNs = 0;      // capture time, ns since 1970
  std::uint32_t rtpTimestamp = 0;  // as sent
  std::uint32_t sequence = 0;      // the 16-bit sequence number as sent
};
static_assert(sizeof(CaptureArrival) == 16);

// What names an RTP stream: its addresses, ports, SSRC and payload type.
struct CaptureStreamId {
  std::string sourceAddress;  // "192.0.2.10", "2001:db8::1"
  std::uint16_t sourcePort = 0;
  std::string destinationAddress;
  std::uint16_t destinationPort = 0;
  std::uint32_t ssrc = 0;
  int payloadType = 0;  // of the stream's first packet

  friend bool operator==(const CaptureStreamId&, const CaptureStreamId&) = default;
};

// One stream's packets in the order the capture holds them.
struct CaptureStream {
  CaptureStreamId id;
  std::vector<CaptureArrival> arrivals;
};

}  // namespace linkwright
