#include "capture/capture_reader.h"

#include <arpa/inet.h>
#include <pcap/pcap.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <unordered_map>

namespace linkwright {

namespace {

constexpr std::uint16_t kEtherIpv4 = 0x0800;
constexpr std::uint16_t kEtherIpv6 = 0x86DD;
constexpr int kLinkTypeSll2 = 276;  // DLT_LINUX_SLL2, absent from older headers
constexpr std::uint8_t kProtocolUdp = 17;
constexpr std::size_t kRtpHeaderBytes = 12;

std::uint16_t read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t read32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// A UDP datagram's addresses, ports and payload.
struct Datagram {
  int family = AF_INET;
  std::array<std::uint8_t, 16> source{};
  std::array<std::uint8_t, 16> destination{};
  std::uint16_t sourcePort = 0;
  std::uint16_t destinationPort = 0;
  std::span<const std::uint8_t> payload;
};

std::optional<Datagram> udpOf(std::span<const std::uint8_t> transport, Datagram datagram) {
  if (transport.size() < 8) return std::nullopt;
  datagram.sourcePort = read16(transport.data());
  datagram.destinationPort = read16(transport.data() + 2);
  const std::size_t length = read16(transport.data() + 4);
  std::size_t payloadBytes = transport.size() - 8;
  // A length below the header's is damage; one beyond what was captured is a
  // snapshot cut short, whose captured part still carries the RTP header.
  if (length >= 8 && length - 8 < payloadBytes) payloadBytes = length - 8;
  datagram.payload = transport.subspan(8, payloadBytes);
  return datagram;
}

std::optional<Datagram> ipv4Udp(std::span<const std::uint8_t> ip) {
  if (ip.size() < 20 || (ip[0] >> 4) != 4) return std::nullopt;
  const std::size_t headerBytes = std::size_t{ip[0] & 0x0Fu} * 4;
  if (headerBytes < 20 || ip.size() < headerBytes || ip[9] != kProtocolUdp) return std::nullopt;
  // Fragments: only a whole datagram carries a whole RTP packet.
  if ((read16(ip.data() + 6) & 0x3FFF) != 0) return std::nullopt;
  const std::size_t total = read16(ip.data() + 2);
  std::size_t end = ip.size();
  if (total >= headerBytes && total < end) end = total;
  Datagram datagram;
  datagram.family = AF_INET;
  std::memcpy(datagram.source.data(), ip.data() + 12, 4);
  std::memcpy(datagram.destination.data(), ip.data() + 16, 4);
  return udpOf(ip.subspan(headerBytes, end - headerBytes), datagram);
}

std::optional<Datagram> ipv6Udp(std::span<const std::uint8_t> ip) {
  if (ip.size() < 40 || (ip[0] >> 4) != 6) return std::nullopt;
  Datagram datagram;
  datagram.family = AF_INET6;
  std::memcpy(datagram.source.data(), ip.data() + 8, 16);
  std::memcpy(datagram.destination.data(), ip.data() + 24, 16);
  std::uint8_t next = ip[6];
  std::size_t offset = 40;
  // Hop-by-hop, routing and destination options may come before UDP; a
  // fragment header means a piece of a datagram.
  for (int header = 0; header < 8 && next != kProtocolUdp; ++header) {
    if (next != 0 && next != 43 && next != 60) return std::nullopt;
    if (ip.size() < offset + 8) return std::nullopt;
    next = ip[offset];
    offset += (std::size_t{ip[offset + 1]} + 1) * 8;
  }
  if (next != kProtocolUdp || ip.size() < offset) return std::nullopt;
  const std::size_t payloadLength = read16(ip.data() + 4);
  std::size_t end = ip.size();
  if (40 + payloadLength >= offset && 40 + payloadLength < end) end = 40 + payloadLength;
  return udpOf(ip.subspan(offset, end - offset), datagram);
}

std::optional<Datagram> byEtherType(std::uint16_t type, std::span<const std::uint8_t> rest) {
  // VLAN tags (802.1Q, 802.1ad and the older QinQ type), stacked or not.
  while ((type == 0x8100 || type == 0x88A8 || type == 0x9100) && rest.size() >= 4) {
    type = read16(rest.data() + 2);
    rest = rest.subspan(4);
  }
  if (type == kEtherIpv4) return ipv4Udp(rest);
  if (type == kEtherIpv6) return ipv6Udp(rest);
  return std::nullopt;
}

std::optional<Datagram> rawIpUdp(std::span<const std::uint8_t> ip) {
  if (ip.empty()) return std::nullopt;
  if ((ip[0] >> 4) == 4) return ipv4Udp(ip);
  if ((ip[0] >> 4) == 6) return ipv6Udp(ip);
  return std::nullopt;
}

std::optional<Datagram> datagramOf(int linkType, std::span<const std::uint8_t> frame) {
  switch (linkType) {
    case DLT_EN10MB:
      if (frame.size() < 14) return std::nullopt;
      return byEtherType(read16(frame.data() + 12), frame.subspan(14));
    case DLT_LINUX_SLL:
      if (frame.size() < 16) return std::nullopt;
      return byEtherType(read16(frame.data() + 14), frame.subspan(16));
    case kLinkTypeSll2:
      if (frame.size() < 20) return std::nullopt;
      return byEtherType(read16(frame.data()), frame.subspan(20));
    default:
      return rawIpUdp(frame);
  }
}

bool readsLinkType(int linkType) {
  switch (linkType) {
    case DLT_EN10MB:
    case DLT_LINUX_SLL:
    case kLinkTypeSll2:
    case DLT_RAW:
    case DLT_IPV4:
    case DLT_IPV6:
      return true;
    default:
      return false;
  }
}

struct StreamKey {
  std::array<std::uint8_t, 16> source{};
  std::array<std::uint8_t, 16> destination{};
  std::uint16_t sourcePort = 0;
  std::uint16_t destinationPort = 0;
  std::uint32_t ssrc = 0;
  int family = 0;

  friend bool operator==(const StreamKey&, const StreamKey&) = default;
};

struct StreamKeyHash {
  std::size_t operator()(const StreamKey& key) const {
    std::size_t hash = std::hash<std::uint32_t>{}(key.ssrc);
    const auto mix = [&hash](std::size_t value) {
      hash ^= value + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2);
    };
    mix(key.sourcePort);
    mix(key.destinationPort);
    for (std::size_t i = 0; i < 16; i += 4) {
      mix(read32(key.source.data() + i));
      mix(read32(key.destination.data() + i));
    }
    return hash;
  }
};

std::string addressText(int family, const std::array<std::uint8_t, 16>& address) {
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(family, address.data(), text, sizeof text);
  return text;
}

// A stream as it is gathered: how often its sequence numbers stepped a little
// forward tells RTP, even with heavy loss, from a UDP flow whose bytes only
// happen to look like it (a random step is this short one time in 20).
struct GatheredStream {
  CaptureStream stream;
  std::int64_t steadySteps = 0;
};
constexpr std::uint32_t kSteadyStep = 3000;

// The first streams reserve room for as many packets as the rest of the file
// could hold at the size of their first one: room never touched takes no
// memory, and a vector that never grows copies nothing.
constexpr std::size_t kStreamsReserved = 4;

std::int64_t bytesLeft(pcap_t* pcap) {
  std::FILE* file = pcap_file(pcap);
  struct stat status {};
  if (file == nullptr || ::fstat(::fileno(file), &status) != 0) return 0;
  const long at = std::ftell(file);
  return at < 0 ? 0 : static_cast<std::int64_t>(status.st_size) - at;
}

void reserveFor(std::vector<CaptureArrival>& arrivals, pcap_t* pcap, std::uint32_t recordBytes,
                std::int64_t maximumPackets) {
  const std::int64_t packets =
      std::min(maximumPackets, bytesLeft(pcap) / (std::int64_t{recordBytes} + 16) + 1);
  try {
    arrivals.reserve(static_cast<std::size_t>(packets));
  } catch (const std::bad_alloc&) {
    // Growing as it goes is slower, not wrong.
  }
}

struct PcapCloser {
  void operator()(pcap_t* pcap) const { pcap_close(pcap); }
};

CaptureContents readOpened(pcap_t* pcap, const std::string& name,
                           const CaptureReadOptions& options) {
  const int linkType = pcap_datalink(pcap);
  if (!readsLinkType(linkType)) {
    const char* linkName = pcap_datalink_val_to_name(linkType);
    throw CaptureError(name + ": link type " +
                       (linkName != nullptr ? std::string(linkName) : std::to_string(linkType)) +
                       " is not one this reads (Ethernet, Linux cooked capture, raw IP)");
  }

  CaptureContents contents;
  std::vector<GatheredStream> gathered;
  std::unordered_map<StreamKey, std::size_t, StreamKeyHash> index;
  StreamKey lastKey;
  std::size_t lastIndex = SIZE_MAX;
  std::int64_t rtpPackets = 0;
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  for (;;) {
    const int status = pcap_next_ex(pcap, &header, &data);
    if (status == PCAP_ERROR_BREAK) break;
    if (status == PCAP_ERROR) {
      contents.truncation = pcap_geterr(pcap);
      break;
    }
    if (status != 1) continue;
    ++contents.packets;
    const auto datagram = datagramOf(linkType, std::span(data, header->caplen));
    if (!datagram) continue;
    ++contents.udpPackets;
    const std::span<const std::uint8_t> rtp = datagram->payload;
    if (options.rtpPort && datagram->sourcePort != *options.rtpPort &&
        datagram->destinationPort != *options.rtpPort) {
      continue;
    }
    if (rtp.size() < kRtpHeaderBytes || (rtp[0] >> 6) != 2) continue;
    const int payloadType = rtp[1] & 0x7F;
    // RTCP shares the version; its packet types read as these.
    if (!options.rtpPort && payloadType >= 72 && payloadType <= 76) continue;

    StreamKey key{datagram->source,          datagram->destination,  datagram->sourcePort,
                  datagram->destinationPort, read32(rtp.data() + 8), datagram->family};
    if (lastIndex == SIZE_MAX || !(key == lastKey)) {
      const auto [at, added] = index.try_emplace(key, gathered.size());
      if (added) {
        GatheredStream stream;
        stream.stream.id = CaptureStreamId{addressText(key.family, key.source),
                                           key.sourcePort,
                                           addressText(key.family, key.destination),
                                           key.destinationPort,
                                           key.ssrc,
                                           payloadType};
        if (gathered.size() < kStreamsReserved) {
          reserveFor(stream.stream.arrivals, pcap, header->caplen, options.maximumPackets);
        }
        gathered.push_back(std::move(stream));
      }
      lastKey = key;
      lastIndex = at->second;
    }
    if (++rtpPackets > options.maximumPackets) {
      throw CaptureError(name + ": more than " + groupedCount(options.maximumPackets) +
                         " RTP packets, more than can be rated in memory");
    }
    GatheredStream& stream = gathered[lastIndex];
    const std::uint32_t sequence = read16(rtp.data() + 2);
    std::vector<CaptureArrival>& arrivals = stream.stream.arrivals;
    if (!arrivals.empty()) {
      const std::uint32_t step = (sequence - arrivals.back().sequence) & 0xFFFF;
      if (step >= 1 && step < kSteadyStep) ++stream.steadySteps;
    }
    const std::int64_t arrivalNs =
        static_cast<std::int64_t>(header->ts.tv_sec) * 1'000'000'000 + header->ts.tv_usec;
    arrivals.push_back(CaptureArrival{arrivalNs, read32(rtp.data() + 4), sequence});
  }

  for (GatheredStream& stream : gathered) {
    const auto packets = static_cast<std::int64_t>(stream.stream.arrivals.size());
    const bool steady = options.rtpPort || (packets >= 2 && 2 * stream.steadySteps >= packets - 1);
    if (steady) contents.streams.push_back(std::move(stream.stream));
  }
  return contents;
}

}  // namespace

std::string groupedCount(std::int64_t count) {
  std::string digits = std::to_string(count);
  const std::size_t start = digits[0] == '-' ? 1 : 0;
  for (std::size_t at = digits.size(); at > start + 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

CaptureContents readCapture(const std::string& path, const CaptureReadOptions& options) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw CaptureError(path + ": cannot be opened: " + std::strerror(errno));
  }
  return readCapture(file, path, options);
}

CaptureContents readCapture(std::FILE* file, const std::string& name,
                            const CaptureReadOptions& options) {
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_t* opened =
      pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_NANO, error);
  if (opened == nullptr) {
    std::fclose(file);
    throw CaptureError(name + " is not a packet capture (pcap or pcapng): " + error);
  }
  const std::unique_ptr<pcap_t, PcapCloser> pcap(opened);
  try {
    return readOpened(pcap.get(), name, options);
  } catch (const std::bad_alloc&) {
    throw CaptureError(name + ": too large to rate in the memory there is");
  }
}

}  // namespace linkwright
