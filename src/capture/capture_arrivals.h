#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace linkwright {

// One RTP packet as a capture saw it arrive. Kept to 24 bytes: a capture of a
// long call holds millions of these.
struct CaptureArrival {
  std::int64_t arrivalNs = 0;      // capture time, ns since 1970
  std::uint32_t rtpTimestamp = 0;  // as sent
  std::uint32_t sequence = 0;      // the 16-bit sequence number as sent
  std::uint8_t payloadType = 0;
};
static_assert(sizeof(CaptureArrival) <= 24);

// An RTCP sender report (RFC 3550 6.4.1) of a stream's SSRC, where in the
// stream it came.
struct RtcpSenderReport {
  std::uint32_t packetCount = 0;  // packets the sender had sent
  std::uint32_t octetCount = 0;
  // The report's time in the stream's RTP clock; said only when the report
  // gives its wallclock time too (a sender without a clock sends zero).
  std::optional<std::uint32_t> rtpTimestamp;
  // The stream's packets captured before it (0: none yet).
  std::int64_t afterArrivals = 0;
  bool bye = false;  // in a compound packet with a BYE
};

// What receiver reports said of a stream's SSRC (RFC 3550 6.4.2), the last
// report's figures.
struct RtcpReceiverReport {
  double fractionLost = 0;         // 0 to 1
  std::int64_t cumulativeLost = 0;
  std::uint32_t jitterTicks = 0;   // in the stream's RTP clock
};

// The RTCP a capture holds about one SSRC.
struct CaptureRtcp {
  std::vector<RtcpSenderReport> senderReports;  // in capture order
  std::optional<RtcpReceiverReport> receiverReport;
  std::int64_t receiverReports = 0;
  bool bye = false;
};

// What names an RTP stream: its addresses, ports, SSRC and payload type.
struct CaptureStreamId {
  std::string sourceAddress;  // "192.0.2.10", "2001:db8::1"
  std::uint16_t sourcePort = 0;
  std::string destinationAddress;
  std::uint16_t destinationPort = 0;
  std::uint32_t ssrc = 0;
  int payloadType = 0;  // its most common one

  friend bool operator==(const CaptureStreamId&, const CaptureStreamId&) = default;
};

// One stream's packets in the order the capture holds them.
struct CaptureStream {
  CaptureStreamId id;
  std::vector<CaptureArrival> arrivals;
  // Packets equal to one already captured (same sequence, timestamp and
  // payload) within 2 s, as a mirror port or an "any" capture gives them;
  // not in arrivals.
  std::int64_t duplicated = 0;
  // Arrivals whose capture clock ran backwards: the first such packet (from 1).
  std::int64_t clockBackwardsAt = 0;
  CaptureRtcp rtcp;
};

}  // namespace linkwright
