#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linkwright {

// What a sender's compound RTCP packet says (RFC 3550 6.1): a sender report
// without report blocks, its CNAME, and a BYE when the sender leaves.
struct RtcpSenderCompound {
  std::uint32_t ssrc = 0;
  std::int64_t wallclockNs = 0;    // the report's time, ns since 1970
  std::uint32_t rtpTimestamp = 0;  // the same time in the stream's RTP clock
  std::uint32_t packetCount = 0;   // RTP packets sent so far
  std::uint32_t octetCount = 0;    // their payload bytes
  std::string cname;
  bool bye = false;
};

// The packet's bytes, as a UDP payload.
std::vector<std::uint8_t> rtcpCompoundBytes(const RtcpSenderCompound& compound);

}  // namespace linkwright
