#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/capture_arrivals.h"
#include "capture/sdp_media.h"

namespace linkwright {

// A capture that cannot be read at all, or holds nothing to rate; what()
// names the file and says why.
class CaptureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CaptureReadOptions {
  // Only UDP to or from this port, every such datagram taken as RTP; none:
  // any UDP payload that looks like RTP.
  std::optional<std::uint16_t> rtpPort;
  // More RTP packets than this is a capture too large to rate in memory.
  std::int64_t maximumPackets = 100'000'000;
};

struct UnreadLinkType {
  std::string name;
  std::int64_t skippedPackets = 0;
};

// What a capture holds: its RTP streams in the order each began.
struct CaptureContents {
  std::vector<CaptureStream> streams;
  std::int64_t packets = 0;     // every packet read
  std::int64_t udpPackets = 0;  // the IPv4 and IPv6 UDP datagrams among them
  // The media every session description in the capture (SIP over UDP or TCP,
  // any port) offers, each once.
  std::vector<SdpMedia> sdp;
  // Each link type this does not read, once, with the packets of it skipped.
  std::vector<UnreadLinkType> unreadLinkTypes;
  // When the file ends inside a packet, or a packet's record is damaged:
  // what the reader found. The packets before it are read.
  std::optional<std::string> truncation;
};

// Reads a pcap or pcapng file (the link types of linkLayerTable(), with
// their tags and tunnels; each pcapng interface with its own link type and
// timestamp resolution) and gathers its RTP streams: UDP payloads of RTP
// version 2, grouped by addresses, ports and SSRC, kept where the sequence
// numbers mostly step a little forward, copies set apart; RTCP goes to the
// stream of its SSRC, SIP's session descriptions to `sdp`. Throws
// CaptureError for a file that cannot be opened, is not a capture, or holds
// more than the maximum of packets.
CaptureContents readCapture(const std::string& path, const CaptureReadOptions& options = {});

// The same from an open file, which it closes; `name` is what messages call
// it.
CaptureContents readCapture(std::FILE* file, const std::string& name,
                            const CaptureReadOptions& options = {});

// "1,234": a count as messages write it.
std::string groupedCount(std::int64_t count);

}  // namespace linkwright
