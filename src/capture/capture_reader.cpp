/*
 * Reads a pcap or pcapng capture and gathers its RTP streams, the RTCP about them and the media
 * its session descriptions offer. readCapture peeks at the first four bytes to choose
 * PcapngPackets or LibpcapPackets, puts those bytes back, and runs readPackets over the chosen
 * source. Both sources hand over LinkPacket values carrying a link type, a nanosecond arrival time
 * and the bytes. readPackets decodes each packet through the link-layer table and sends text-like
 * payloads to addSdp, RTCP to an RtcpGathering that shares its vector of streams, and the rest to
 * a GatheredStream keyed by addresses, ports and SSRC. Repeated copies are set apart, and only
 * streams that pass the steadiness test at the end are returned.
 */
#include "capture/capture_reader.h"

#include <arpa/inet.h>
#include <pcap/pcap.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <unordered_map>

#include "capture/link_layer_table.h"
#include "capture/pcapng_reader.h"

namespace linkwright {

namespace {

// IP protocol number of UDP. SIP text is taken before this test, so it may arrive over any
// protocol.
constexpr std::uint8_t kProtocolUdp = 17;
constexpr std::size_t kRtpHeaderBytes = 12;
// A packet that matches a recent one is a copy only when their arrivals lie within 2 s of each
// other, in either order.
constexpr std::int64_t kDuplicateWindowNs = 2'000'000'000;
// Sessions kept: a capture of a SIP flood offers more than any call needs.
constexpr std::size_t kMaxSdpMedia = 4096;
// Handed to setvbuf, so each read call fetches 256 KiB.
constexpr std::size_t kReadBufferBytes = 256 * 1024;

// Big-endian reads. The caller must have 2 (read16) or 4 (read32) bytes available at p.
std::uint16_t read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t read32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Equality includes family, so the same address bytes under two families make two streams.
struct StreamKey {
  std::array<std::uint8_t, 16> source{};
  std::array<std::uint8_t, 16> destination{};
  std::uint16_t sourcePort = 0;
  std::uint16_t destinationPort = 0;
  std::uint32_t ssrc = 0;
  int family = 0;

  friend bool operator==(const StreamKey&, const StreamKey&) = default;
};

// family is left out of the hash; it can only cause collisions, never unequal keys compared as
// equal.
struct StreamKeyHash {
  std::size_t operator()(const StreamKey& key) const {
    std::size_t hash = std::hash<std::uint32_t>{}(key.ssrc);
    const auto mix = [&hash](std::size_t value) {
      // The combining step of boost's hash_combine, widened to a 64-bit golden-ratio constant.
      hash ^= value + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2);
    };
    mix(key.sourcePort);
    mix(key.destinationPort);
    // Each 16-byte address is mixed as four 32-bit words.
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
  // Counts consecutive kept packets whose sequence stepped forward by 1 to kSteadyStep - 1.
  std::int64_t steadySteps = 0;
  // The last packets, enough of each to know a copy: a copy arrives within a
  // few packets of its original.
  struct Recent {
    std::int64_t arrivalNs = 0;
    std::uint32_t timestamp = 0;
    std::uint16_t sequence = 0;
    std::uint16_t payloadBytes = 0;
    std::array<std::uint8_t, 16> sample{};  // the payload's first and last 8 bytes
  };
  // A ring of the last 8 kept packets, written at recentCount mod 8. recentCount keeps growing
  // past 8.
  std::array<Recent, 8> recent{};
  std::size_t recentCount = 0;
  // Indexed by the 7-bit payload type, so all 128 values fit.
  std::int64_t payloadTypeCounts[128] = {};
};

// Requires rtp.size() >= 12, which the caller checks. The samples come from after the fixed
// header. For 172 bytes, n = 8, so bytes 12..19 and 164..171 are copied. Below 8 payload bytes,
// the two samples overlap and the unused bytes stay zero. payloadBytes is the whole RTP size,
// capped at 65535.
GatheredStream::Recent recentOf(std::int64_t arrivalNs, std::span<const std::uint8_t> rtp) {
  GatheredStream::Recent recent;
  recent.arrivalNs = arrivalNs;
  recent.timestamp = read32(rtp.data() + 4);
  recent.sequence = read16(rtp.data() + 2);
  recent.payloadBytes = static_cast<std::uint16_t>(std::min<std::size_t>(rtp.size(), 0xFFFF));
  const std::size_t n = std::min<std::size_t>(8, rtp.size() - kRtpHeaderBytes);
  std::memcpy(recent.sample.data(), rtp.data() + kRtpHeaderBytes, n);
  std::memcpy(recent.sample.data() + 8, rtp.data() + rtp.size() - n, n);
  return recent;
}

bool isCopy(const GatheredStream::Recent& a, const GatheredStream::Recent& b) {
  return a.sequence == b.sequence && a.timestamp == b.timestamp &&
         a.payloadBytes == b.payloadBytes && a.sample == b.sample &&
         std::llabs(a.arrivalNs - b.arrivalNs) <= kDuplicateWindowNs;
}

// RTCP packet types (RFC 3550 12.1), which RTP would read as payload types
// 72 to 76 with the marker bit.
bool isRtcp(std::span<const std::uint8_t> packet) {
  return packet.size() >= 8 && (packet[0] >> 6) == 2 && packet[1] >= 200 && packet[1] <= 204;
}
// A step of 1 to 2999 modulo 65536 counts as steady. For example, from 65535 to 2 is a step of 3.
constexpr std::uint32_t kSteadyStep = 3000;

// The first streams reserve room for as many packets as the rest of the file
// could hold at the size of their first one: room never touched takes no
// memory, and a vector that never grows copies nothing.
constexpr std::size_t kStreamsReserved = 4;

// Returns the file size minus the read position, or 0 when fstat or ftell fails, as ftell does on
// a pipe.
std::int64_t bytesLeft(std::FILE* file) {
  struct stat status {};
  if (file == nullptr || ::fstat(::fileno(file), &status) != 0) return 0;
  const long at = std::ftell(file);
  return at < 0 ? 0 : static_cast<std::int64_t>(status.st_size) - at;
}

// Estimate: bytes left divided by one record (frame plus a 16-byte record header), plus one. With
// 10,000,000 bytes left and 214-byte frames that is 43,479, capped at maximumPackets.
void reserveFor(std::vector<CaptureArrival>& arrivals, std::FILE* file, std::size_t recordBytes,
                std::int64_t maximumPackets) {
  const std::int64_t packets =
      std::min(maximumPackets, bytesLeft(file) / (static_cast<std::int64_t>(recordBytes) + 16) + 1);
  try {
    arrivals.reserve(static_cast<std::size_t>(packets));
  } catch (const std::bad_alloc&) {
    // Growing as it goes is slower, not wrong.
  }
}

// Deleters, so unique_ptr releases the pcap handle or FILE on every exit.
struct PcapCloser {
  void operator()(pcap_t* pcap) const { pcap_close(pcap); }
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// RTCP of a compound packet: sender reports, receiver report blocks and BYE,
// each to the stream of the SSRC it speaks of.
class RtcpGathering {
 public:
  // Streams are held by index, not pointer, because gathered grows. Pointers from streamOf are
  // used only within one read call.
  explicit RtcpGathering(std::vector<GatheredStream>& gathered) : gathered_(gathered) {}

  // try_emplace keeps the first stream with an SSRC. A later stream with the same SSRC but other
  // addresses gets no RTCP.
  void streamBegins(std::uint32_t ssrc, std::size_t index) { bySsrc_.try_emplace(ssrc, index); }

  // RTCP that arrives before its SSRC's first RTP packet finds no stream and is dropped.
  void read(std::span<const std::uint8_t> compound) {
    std::optional<std::size_t> reportAt;
    GatheredStream* reporter = nullptr;
    bool bye = false;
    while (compound.size() >= 4 && (compound[0] >> 6) == 2) {
      // The length field counts 32-bit words minus one: a field of 6 gives 28 bytes. A packet
      // longer than what remains ends the walk, as does one that is not version 2.
      const std::size_t bytes = (std::size_t{read16(compound.data() + 2)} + 1) * 4;
      if (bytes > compound.size()) break;
      const std::span<const std::uint8_t> packet = compound.first(bytes);
      const int count = packet[0] & 0x1F;
      const std::uint8_t type = packet[1];
      std::size_t blocks = 0;
      // Sender report layout: SSRC at 4, NTP time at 8..15, RTP timestamp at 16, packet and octet
      // counts at 20 and 24, report blocks from 28.
      if (type == 200 && packet.size() >= 28) {
        if (GatheredStream* stream = streamOf(read32(packet.data() + 4))) {
          RtcpSenderReport report;
          report.packetCount = read32(packet.data() + 20);
          report.octetCount = read32(packet.data() + 24);
          // The RTP timestamp is kept only when the NTP time is non-zero.
          if (read32(packet.data() + 8) != 0 || read32(packet.data() + 12) != 0) {
            report.rtpTimestamp = read32(packet.data() + 16);
          }
          // Records how many arrivals preceded the report, which places it within the stream.
          report.afterArrivals = static_cast<std::int64_t>(stream->stream.arrivals.size());
          stream->stream.rtcp.senderReports.push_back(report);
          reporter = stream;
          reportAt = stream->stream.rtcp.senderReports.size() - 1;
        }
        blocks = 28;
      } else if (type == 201 && packet.size() >= 8) {
        blocks = 8;
      } else if (type == 203) {
        // Each of the count SSRCs sits 4 bytes apart from offset 4. The bound keeps SSRC i inside
        // the packet.
        for (int i = 0; i < count && 8 + 4 * std::size_t(i) <= packet.size(); ++i) {
          if (GatheredStream* stream = streamOf(read32(packet.data() + 4 + 4 * std::size_t(i)))) {
            stream->stream.rtcp.bye = true;
            if (stream == reporter) bye = true;
          }
        }
      }
      if (blocks != 0) {
        // Report blocks are 24 bytes each, every one naming the SSRC it reports on. The last block
        // seen replaces the stream's receiverReport, and the count is kept separately.
        for (int i = 0; i < count && blocks + 24 <= packet.size(); ++i, blocks += 24) {
          const std::uint8_t* block = packet.data() + blocks;
          if (GatheredStream* stream = streamOf(read32(block))) {
            RtcpReceiverReport report;
            // Fraction lost is an 8-bit fixed-point value: 64 gives 0.25.
            report.fractionLost = block[4] / 256.0;
            std::int64_t lost = (std::int64_t{block[5]} << 16) | (block[6] << 8) | block[7];
            if (lost & 0x800000) lost -= 0x1000000;  // signed 24 bits
            report.cumulativeLost = lost;
            report.jitterTicks = read32(block + 12);
            stream->stream.rtcp.receiverReport = report;
            ++stream->stream.rtcp.receiverReports;
          }
        }
      }
      compound = compound.subspan(bytes);
    }
    // Marks the last sender report of this compound as ending with BYE, but only when the BYE
    // named the stream that sent it.
    if (bye && reportAt) reporter->stream.rtcp.senderReports[*reportAt].bye = true;
  }

 private:
  GatheredStream* streamOf(std::uint32_t ssrc) {
    const auto at = bySsrc_.find(ssrc);
    return at == bySsrc_.end() ? nullptr : &gathered_[at->second];
  }

  std::vector<GatheredStream>& gathered_;
  std::unordered_map<std::uint32_t, std::size_t> bySsrc_;
};

// Accepts SIP text, or a bare description starting "v=0". The linear duplicate search is bounded
// by the kMaxSdpMedia cap.
void addSdp(CaptureContents& contents, std::span<const std::uint8_t> payload) {
  const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
  if (!looksLikeSip(text) && text.substr(0, 4) != "v=0\r" && text.substr(0, 4) != "v=0\n") return;
  for (SdpMedia& media : sdpMediaOfSip(text)) {
    if (contents.sdp.size() >= kMaxSdpMedia) return;
    if (std::find(contents.sdp.begin(), contents.sdp.end(), media) == contents.sdp.end()) {
      contents.sdp.push_back(std::move(media));
    }
  }
}

// A packet with its link type, from whichever reader the file needs.
struct LinkPacket {
  int linkType = 0;
  std::int64_t arrivalNs = 0;
  // Points into the reader's storage and is valid only until the next call to next().
  std::span<const std::uint8_t> bytes;
};

// A pcap file through libpcap: one link type for the whole file.
class LibpcapPackets {
 public:
  explicit LibpcapPackets(pcap_t* pcap) : pcap_(pcap), linkType_(pcap_datalink(pcap)) {}

  bool next(LinkPacket& packet, std::optional<std::string>& damage) {
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    for (;;) {
      // Offline, 1 means a packet and PCAP_ERROR_BREAK means end of file. Any other status loops
      // to read again.
      const int status = pcap_next_ex(pcap_, &header, &data);
      if (status == 1) {
        packet.linkType = linkType_;
        // The handle is opened with nanosecond precision, so tv_usec holds nanoseconds here.
        packet.arrivalNs =
            static_cast<std::int64_t>(header->ts.tv_sec) * 1'000'000'000 + header->ts.tv_usec;
        packet.bytes = std::span(data, header->caplen);
        return true;
      }
      // Only a read error fills damage; a clean end leaves it unset.
      if (status == PCAP_ERROR) damage = pcap_geterr(pcap_);
      if (status == PCAP_ERROR || status == PCAP_ERROR_BREAK) return false;
    }
  }
  std::FILE* file() const { return pcap_file(pcap_); }

 private:
  pcap_t* pcap_;
  int linkType_;
};

constexpr int kLinkTypeRaw = 101;

// A pcapng file, each packet with its interface's link type.
class PcapngPackets {
 public:
  explicit PcapngPackets(std::FILE* file) : file_(file), reader_(file) {}

  bool next(LinkPacket& packet, std::optional<std::string>& damage) {
    PcapngPacket read;
    // reader_.damage() is stored whichever way next() ended.
    if (!reader_.next(read)) {
      damage = reader_.damage();
      return false;
    }
    // Files say LINKTYPE_RAW where libpcap, which names the table's codes,
    // says DLT_RAW; the table's other codes are the same in both.
    packet.linkType = read.interface->linkType == kLinkTypeRaw ? DLT_RAW : read.interface->linkType;
    packet.arrivalNs = read.arrivalNs;
    packet.bytes = read.bytes;
    return true;
  }
  std::FILE* file() const { return file_; }

 private:
  std::FILE* file_;
  PcapngReader reader_;
};

std::string linkTypeName(int linkType) {
  const char* name = pcap_datalink_val_to_name(linkType);
  // An unnamed type reads as, for example, "number 147".
  return name != nullptr ? std::string(name) : "number " + std::to_string(linkType);
}

template <class Packets>
CaptureContents readPackets(Packets& source, const CaptureReadOptions& options) {
  CaptureContents contents;
  // -1 forces a lookup on the first packet. unread caches the entry for the current unread type.
  int linkType = -1;
  int unreadType = -1;
  UnreadLinkType* unread = nullptr;
  const LinkLayerRow* link = nullptr;
  std::vector<GatheredStream> gathered;
  RtcpGathering rtcp(gathered);
  std::unordered_map<StreamKey, std::size_t, StreamKeyHash> index;
  // The previous packet's key and stream index, so a run of packets from one stream skips the hash
  // map. SIZE_MAX means none yet.
  StreamKey lastKey;
  std::size_t lastIndex = SIZE_MAX;
  std::int64_t rtpPackets = 0;
  LinkPacket packet;
  // next() writes any damage into contents.truncation and stops the loop.
  while (source.next(packet, contents.truncation)) {
    ++contents.packets;
    if (packet.linkType != linkType) {
      linkType = packet.linkType;
      link = findLinkLayer(linkType);
    }
    if (link == nullptr) {
      // Entries are found by name, so each type appears once. The pointer is refreshed whenever
      // the type changes, because emplace_back may move the vector.
      if (unread == nullptr || unreadType != linkType) {
        unreadType = linkType;
        const std::string name = linkTypeName(linkType);
        auto& all = contents.unreadLinkTypes;
        const auto at = std::find_if(all.begin(), all.end(), [&name](const UnreadLinkType& one) {
          return one.name == name;
        });
        unread = at != all.end() ? &*at : &all.emplace_back(UnreadLinkType{name, 0});
      }
      ++unread->skippedPackets;
      continue;
    }
    const auto datagram = link->decode(packet.bytes);
    if (!datagram) continue;
    const std::span<const std::uint8_t> rtp = datagram->payload;
    // An RTP or RTCP first byte is 0x80 to 0xBF, so an uppercase letter or 'v' marks SIP or SDP
    // text. Such a payload never becomes RTP.
    if (!rtp.empty() && ((rtp[0] >= 'A' && rtp[0] <= 'Z') || rtp[0] == 'v')) {
      addSdp(contents, rtp);
      continue;
    }
    if (datagram->protocol != kProtocolUdp) continue;
    ++contents.udpPackets;
    // RTCP goes on the RTP port or the one after it.
    if (isRtcp(rtp)) {
      // Called only when rtpPort is set, because of the short circuit below. It accepts either
      // direction.
      const auto near = [&](std::uint16_t port) {
        return port == *options.rtpPort || port == *options.rtpPort + 1;
      };
      if (!options.rtpPort || near(datagram->sourcePort) || near(datagram->destinationPort)) {
        rtcp.read(rtp);
      }
      continue;
    }
    // With a port option, RTP must use exactly that port on one side; the next port is only for
    // RTCP.
    if (options.rtpPort && datagram->sourcePort != *options.rtpPort &&
        datagram->destinationPort != *options.rtpPort) {
      continue;
    }
    if (rtp.size() < kRtpHeaderBytes || (rtp[0] >> 6) != 2) continue;
    // Padding, a CSRC list and an extension header come before the payload.
    std::size_t payloadStart = kRtpHeaderBytes + 4 * std::size_t{rtp[0] & 0x0Fu};
    if ((rtp[0] & 0x10) != 0 && rtp.size() >= payloadStart + 4) {
      payloadStart += 4 + 4 * std::size_t{read16(rtp.data() + payloadStart + 2)};
    }
    if (payloadStart > rtp.size()) continue;
    const auto payloadType = static_cast<std::uint8_t>(rtp[1] & 0x7F);

    StreamKey key{datagram->source,          datagram->destination,  datagram->sourcePort,
                  datagram->destinationPort, read32(rtp.data() + 8), datagram->family};
    if (lastIndex == SIZE_MAX || !(key == lastKey)) {
      // A new stream's index is gathered.size() before the push_back below.
      const auto [at, added] = index.try_emplace(key, gathered.size());
      if (added) {
        GatheredStream stream;
        stream.stream.id = CaptureStreamId{addressText(key.family, key.source),
                                           key.sourcePort,
                                           addressText(key.family, key.destination),
                                           key.destinationPort,
                                           key.ssrc,
                                           payloadType};
        // Only the first kStreamsReserved streams reserve room ahead.
        if (gathered.size() < kStreamsReserved) {
          reserveFor(stream.stream.arrivals, source.file(), packet.bytes.size(),
                     options.maximumPackets);
        }
        rtcp.streamBegins(key.ssrc, gathered.size());
        gathered.push_back(std::move(stream));
      }
      lastKey = key;
      lastIndex = at->second;
    }
    GatheredStream& stream = gathered[lastIndex];
    const std::int64_t arrivalNs = packet.arrivalNs;
    const GatheredStream::Recent recent = recentOf(arrivalNs, rtp);
    // Compares against up to the 8 held packets, fewer while the ring is filling.
    const std::size_t held = std::min(stream.recentCount, stream.recent.size());
    bool copy = false;
    for (std::size_t i = 0; i < held && !copy; ++i) copy = isCopy(stream.recent[i], recent);
    // Copies are counted but stay out of the ring, the arrivals and the maximum.
    if (copy) {
      ++stream.stream.duplicated;
      continue;
    }
    stream.recent[stream.recentCount++ % stream.recent.size()] = recent;
    // The maximum counts kept RTP across all streams, including those later dropped as unsteady.
    if (++rtpPackets > options.maximumPackets) {
      throw CaptureError("more than " + groupedCount(options.maximumPackets) +
                         " RTP packets, more than can be rated in memory");
    }
    const std::uint32_t sequence = read16(rtp.data() + 2);
    std::vector<CaptureArrival>& arrivals = stream.stream.arrivals;
    if (!arrivals.empty()) {
      // The step is modulo 65536, so 65535 followed by 0 is a step of 1.
      const std::uint32_t step = (sequence - arrivals.back().sequence) & 0xFFFF;
      if (step >= 1 && step < kSteadyStep) ++stream.steadySteps;
      // Holds the 1-based position of the first arrival earlier than the one before it, and 0 if
      // there is none. With 5 arrivals held, this packet is number 6.
      if (arrivalNs < arrivals.back().arrivalNs && stream.stream.clockBackwardsAt == 0) {
        stream.stream.clockBackwardsAt = static_cast<std::int64_t>(arrivals.size()) + 1;
      }
    }
    ++stream.payloadTypeCounts[payloadType];
    arrivals.push_back(CaptureArrival{arrivalNs, read32(rtp.data() + 4), sequence, payloadType});
  }

  for (GatheredStream& stream : gathered) {
    const auto packets = static_cast<std::int64_t>(stream.stream.arrivals.size());
    // A sender report for its SSRC says it is RTP however few its packets.
    const bool steady = options.rtpPort || !stream.stream.rtcp.senderReports.empty() ||
                        (packets >= 2 && 2 * stream.steadySteps >= packets - 1);
    if (!steady) continue;
    // max_element returns the first maximum, so a tie goes to the lowest payload type.
    const auto* mostCommon =
        std::max_element(std::begin(stream.payloadTypeCounts), std::end(stream.payloadTypeCounts));
    stream.stream.id.payloadType =
        static_cast<int>(mostCommon - std::begin(stream.payloadTypeCounts));
    // Streams come out in the order they were first seen.
    contents.streams.push_back(std::move(stream.stream));
  }
  return contents;
}

}  // namespace

std::string groupedCount(std::int64_t count) {
  std::string digits = std::to_string(count);
  const std::size_t start = digits[0] == '-' ? 1 : 0;
  // Inserts a comma every three digits from the right, past any sign. "-1234567" becomes
  // "-1234,567", then "-1,234,567".
  for (std::size_t at = digits.size(); at > start + 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

CaptureContents readCapture(const std::string& path, const CaptureReadOptions& options) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw CaptureError(path + ": cannot be opened: " + std::strerror(errno));
  }
  // Read in large pieces: a system call every few packets costs more than
  // the packets. The file is closed before the buffer goes.
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kReadBufferBytes]);
  // If the allocation failed, the file keeps its default buffering.
  if (buffer != nullptr) std::setvbuf(file, buffer.get(), _IOFBF, kReadBufferBytes);
  return readCapture(file, path, options);
}

CaptureContents readCapture(std::FILE* file, const std::string& name,
                            const CaptureReadOptions& options) {
  // pcapng is read here, pcap through libpcap: the first bytes tell which.
  std::array<std::uint8_t, 4> magic{};
  const std::size_t got = std::fread(magic.data(), 1, magic.size(), file);
  // got == 0 leaves nothing to rewind. Otherwise fseek rewinds a seekable file.
  bool rewound = got == 0 || std::fseek(file, 0, SEEK_SET) == 0;
  // A pipe cannot seek; the bytes just read are still in its buffer.
  for (std::size_t i = got; !rewound && i > 0 && std::ungetc(magic[i - 1], file) != EOF; --i) {
    rewound = i == 1;
  }
  if (!rewound) {
    std::fclose(file);
    throw CaptureError(name + " cannot be read from its start again");
  }
  // Prefixes the name to the too-many-packets error and turns running out of memory into a
  // CaptureError.
  const auto read = [&name, &options](auto& packets) {
    try {
      return readPackets(packets, options);
    } catch (const CaptureError& tooMany) {
      throw CaptureError(name + ": " + tooMany.what());
    } catch (const std::bad_alloc&) {
      throw CaptureError(name + ": too large to rate in the memory there is");
    }
  };
  if (PcapngReader::startsPcapng(std::span(magic.data(), got))) {
    const std::unique_ptr<std::FILE, FileCloser> closing(file);
    PcapngPackets packets(file);
    return read(packets);
  }
  char error[PCAP_ERRBUF_SIZE] = {};
  // pcap_close on the handle below also closes this FILE.
  pcap_t* opened =
      pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_NANO, error);
  if (opened == nullptr) {
    std::fclose(file);
    throw CaptureError(name + " is not a packet capture (pcap or pcapng): " + error);
  }
  const std::unique_ptr<pcap_t, PcapCloser> pcap(opened);
  LibpcapPackets packets(pcap.get());
  return read(packets);
}

}  // namespace linkwright
