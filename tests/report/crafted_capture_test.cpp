// Crafted captures, one a case of what real captures hold: each link type and
// encapsulation, events and comfort noise beside voice, other packet
// intervals and clocks, copies, resets and restarts, RTCP on the RTP port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "report/capture_file_rating.h"

// The cases name only what they expect; the rest keeps its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace linkwright {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits of v in network byte order; higher bits are dropped.
void put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
// High half first, so the 32 bits go out big-endian as the packet headers need.
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}
// Takes the left side by value, so each layer can be wrapped around its payload by concatenation
// without changing the caller's bytes.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A 12-byte RTP header: 0x80 is version 2 with no padding, extension or CSRCs, and the second byte
// holds the payload type with the marker bit clear. Then `bytes` payload bytes follow.
Bytes rtp(std::uint16_t sequence, std::uint32_t timestamp, int payloadType, std::size_t bytes = 160,
          std::uint32_t ssrc = 0x5107ab01, std::uint8_t fill = 0xD5) {
  Bytes b{0x80, static_cast<std::uint8_t>(payloadType)};
  put16(b, sequence);
  put32(b, timestamp);
  put32(b, ssrc);
  // A payload that differs from packet to packet, as voice does.
  for (std::size_t i = 0; i < bytes; ++i)
    b.push_back(static_cast<std::uint8_t>((fill + sequence + i) & 0xFF));
  return b;
}

// The UDP length counts the 8-byte header plus the payload; a zero checksum means none over IPv4.
Bytes udp(std::uint16_t from, std::uint16_t to, const Bytes& payload) {
  Bytes b;
  put16(b, from);
  put16(b, to);
  put16(b, static_cast<std::uint32_t>(8 + payload.size()));
  put16(b, 0);
  return b + payload;
}

Bytes ipv4(std::uint8_t protocol, const Bytes& payload, std::uint8_t last = 1,
           std::uint8_t otherLast = 2) {
  Bytes b{0x45, 0};
  put16(b, static_cast<std::uint32_t>(20 + payload.size()));
  put32(b, 0);
  b.push_back(64);
  b.push_back(protocol);
  put16(b, 0);
  for (const int x : {192, 0, 2}) b.push_back(static_cast<std::uint8_t>(x));
  b.push_back(last);
  for (const int x : {198, 51, 100}) b.push_back(static_cast<std::uint8_t>(x));
  b.push_back(otherLast);
  return b + payload;
}

// IPv6 with a hop-by-hop options header before UDP.
Bytes ipv6(const Bytes& udpDatagram) {
  // Version 6 with a zero flow label. The payload length adds the 8-byte hop-by-hop header to the
  // UDP datagram.
  Bytes b{0x60, 0, 0, 0};
  put16(b, static_cast<std::uint32_t>(8 + udpDatagram.size()));
  b.push_back(0);  // hop-by-hop
  b.push_back(64);
  // The two sides give the addresses 2001:db8::1 and 2001:db8::2, which the IPv6 test expects as
  // the source.
  for (int side = 1; side <= 2; ++side) {
    Bytes address{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0,
                  0,    0,    0,    0,    0, 0, 0, static_cast<std::uint8_t>(side)};
    b = b + address;
  }
  // Next header 17 (UDP) and length 0, which means 8 bytes. A PadN option of four zero bytes fills
  // the rest, so the reader must step over the header to reach UDP.
  Bytes hopByHop{17, 0, 1, 4, 0, 0, 0, 0};
  return b + hopByHop + udpDatagram;
}

Bytes ethernet(std::uint16_t type, const Bytes& payload) {
  // Destination and source MAC addresses, then the EtherType.
  Bytes b{0, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0x66, 0x77, 0x88, 0x99, 0xAA};
  put16(b, type);
  return b + payload;
}

struct Packet {
  std::int64_t arrivalNs = 0;
  Bytes ip;  // an IPv4 packet
};

// One link type's framing of an IPv4 packet.
struct Framing {
  const char* name;
  std::uint32_t linkType;
  std::function<Bytes(const Bytes&)> frame;
};

const std::vector<Framing>& framings() {
  // Built once and returned by reference. Other code picks entries by position: front() is plain
  // Ethernet, [2] Linux cooked and [4] raw IP. Reordering the list changes what those callers
  // frame.
  static const std::vector<Framing> all{
      {"ethernet", 1, [](const Bytes& ip) { return ethernet(0x0800, ip); }},
      {"two VLAN tags", 1,
       [](const Bytes& ip) {
         // An outer 802.1ad tag (EtherType 0x88A8 below) whose next type is 0x8100, an inner
         // 802.1Q tag, then IPv4.
         Bytes tags;
         put16(tags, 0x0064);
         put16(tags, 0x8100);
         put16(tags, 0x00C8);
         put16(tags, 0x0800);
         return ethernet(0x88A8, tags + ip);
       }},
      {"linux cooked", 113,
       [](const Bytes& ip) {
         // The Linux cooked header is 16 bytes with the protocol in its last two.
         Bytes b(14, 0);
         put16(b, 0x0800);
         return b + ip;
       }},
      {"linux cooked v2", 276,
       [](const Bytes& ip) {
         // The v2 cooked header is 20 bytes with the protocol in its first two.
         Bytes b;
         put16(b, 0x0800);
         b.resize(20, 0);
         return b + ip;
       }},
      {"raw ip", 101, [](const Bytes& ip) { return ip; }},
      {"null loopback", 0,
       [](const Bytes& ip) {
         // The null link type carries the address family in host order, here little-endian 2 for
         // IPv4.
         return Bytes{2, 0, 0, 0} + ip;
       }},
      {"loop", 108,
       [](const Bytes& ip) {
         // The loop link type carries the same family in network order.
         return Bytes{0, 0, 0, 2} + ip;
       }},
      {"mpls", 1,
       [](const Bytes& ip) {
         // Two label stack entries, each with TTL 64. Only the second has the bottom-of-stack bit
         // set, so the reader must walk past both before the IPv4 header.
         Bytes labels{0x00, 0x01, 0x00, 0x40, 0x00, 0x02, 0x01, 0x40};
         return ethernet(0x8847, labels + ip);
       }},
      {"pppoe", 1,
       [](const Bytes& ip) {
         // A PPPoE session header: version and type 1, code 0, session 1. The length covers the
         // 2-byte PPP protocol field (0x0021, IPv4) plus the packet.
         Bytes b{0x11, 0x00, 0x00, 0x01};
         put16(b, static_cast<std::uint32_t>(ip.size() + 2));
         put16(b, 0x0021);
         return ethernet(0x8864, b + ip);
       }},
      {"gre", 1,
       [](const Bytes& ip) {
         // The packet is tunnelled in GRE (IP protocol 47) with no flags and protocol IPv4. The
         // outer addresses end in .9, so only the inner ones name the stream.
         return ethernet(0x0800, ipv4(47, Bytes{0, 0, 0x08, 0x00} + ip, 9, 9));
       }},
      {"erspan II", 1,
       [](const Bytes& ip) {
         // GRE with the sequence-number bit set, so 4 more bytes follow its protocol 0x88BE. Then
         // come an 8-byte ERSPAN header and a whole inner Ethernet frame.
         Bytes gre{0x10, 0, 0x88, 0xBE, 0, 0, 0, 1};
         Bytes erspan{0x10, 0x01, 0, 0, 0, 0, 0, 0};
         return ethernet(0x0800, ipv4(47, gre + erspan + ethernet(0x0800, ip), 9, 9));
       }},
      {"erspan III", 1,
       [](const Bytes& ip) {
         // This ERSPAN variant uses GRE protocol 0x22EB and a 12-byte header whose version sits in
         // the top bits of its first byte.
         Bytes gre{0x10, 0, 0x22, 0xEB, 0, 0, 0, 1};
         Bytes erspan(12, 0);
         erspan[0] = 0x20;
         return ethernet(0x0800, ipv4(47, gre + erspan + ethernet(0x0800, ip), 9, 9));
       }},
      {"vxlan", 1,
       [](const Bytes& ip) {
         // The VXLAN flags byte has the valid-VNI bit set; UDP port 4789 is what marks the tunnel,
         // and an inner Ethernet frame follows.
         Bytes vxlan{0x08, 0, 0, 0, 0, 0, 0x10, 0};
         return ethernet(0x0800, ipv4(17, udp(40000, 4789, vxlan + ethernet(0x0800, ip)), 9, 9));
       }},
  };
  return all;
}

// Writes a classic pcap file, little-endian throughout. Captured and original lengths are equal,
// so no packet reads as cut short.
void writePcap(const fs::path& path, std::uint32_t linkType, const std::vector<Packet>& packets,
               const std::function<Bytes(const Bytes&)>& frame) {
  std::ofstream out(path, std::ios::binary);
  const auto le32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // This magic marks the fractional part of each timestamp as nanoseconds, not microseconds.
  le32(0xa1b23c4d);  // nanosecond pcap
  // Version 2.4. Time zone and accuracy are zero, and the snapshot length is 65535.
  le32(0x00040002);
  le32(0);
  le32(0);
  le32(65535);
  le32(linkType);
  for (const Packet& packet : packets) {
    const Bytes bytes = frame(packet.ip);
    // The seconds fit in 32 bits because kStart is 1.7 × 10^9 s.
    le32(static_cast<std::uint32_t>(packet.arrivalNs / 1'000'000'000));
    le32(static_cast<std::uint32_t>(packet.arrivalNs % 1'000'000'000));
    le32(static_cast<std::uint32_t>(bytes.size()));
    le32(static_cast<std::uint32_t>(bytes.size()));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
}

// A pcapng interface: its link type, timestamp digits (if_tsresol) and framing.
struct Interface {
  std::uint32_t linkType;
  int resolutionDigits;
  std::function<Bytes(const Bytes&)> frame;
};

// Little-endian pcapng, each packet on the interface `onInterface` gives.
void writePcapng(const fs::path& path, const std::vector<Interface>& interfaces,
                 const std::vector<Packet>& packets, const std::vector<std::size_t>& onInterface) {
  // Builds the whole file in memory, then writes it in one go.
  Bytes file;
  const auto le32 = [](Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  };
  // Pads each body to a multiple of 4 bytes. The total length counts the type and both length
  // fields (12 bytes) and is written before and after the body, as pcapng requires.
  const auto block = [&](std::uint32_t type, Bytes body) {
    body.resize((body.size() + 3) / 4 * 4, 0);
    le32(file, type);
    le32(file, static_cast<std::uint32_t>(body.size() + 12));
    file = file + body;
    le32(file, static_cast<std::uint32_t>(body.size() + 12));
  };
  Bytes section;
  // Byte-order magic, then version 1.0, then a section length of all ones, meaning unknown.
  le32(section, 0x1A2B3C4D);
  le32(section, 1);  // version 1.0
  le32(section, 0xFFFFFFFF);
  le32(section, 0xFFFFFFFF);
  block(0x0A0D0D0A, section);
  for (const Interface& interface : interfaces) {
    Bytes body;
    // Link type in the low 16 bits with zero reserved bits above. Then the snapshot length, option
    // if_tsresol (code 9, length 1) with its digit byte and three padding bytes, then end of
    // options.
    le32(body, interface.linkType);
    le32(body, 65535);
    le32(body, 0x00010009);  // if_tsresol, one byte
    le32(body, static_cast<std::uint32_t>(interface.resolutionDigits));
    le32(body, 0);
    block(1, body);
  }
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const Interface& interface = interfaces[onInterface[i]];
    const Bytes bytes = interface.frame(packets[i].ip);
    std::uint64_t ticks = static_cast<std::uint64_t>(packets[i].arrivalNs);
    // Converts nanoseconds to the interface's ticks. With 6 digits, an arrival 20 ms after a whole
    // second gives 20000 ticks after that second's tick count. Whole-millisecond arrivals divide
    // exactly.
    for (int digits = interface.resolutionDigits; digits < 9; ++digits) ticks /= 10;
    Bytes body;
    // Enhanced packet block: interface index, the 64-bit timestamp high then low, the captured and
    // original lengths, then the framed packet.
    le32(body, static_cast<std::uint32_t>(onInterface[i]));
    le32(body, static_cast<std::uint32_t>(ticks >> 32));
    le32(body, static_cast<std::uint32_t>(ticks));
    le32(body, static_cast<std::uint32_t>(bytes.size()));
    le32(body, static_cast<std::uint32_t>(bytes.size()));
    block(6, body + bytes);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// LINKWRIGHT_CRAFTED_CORPUS=DIR keeps each fixture there, so the reader's
// fuzz corpus starts from every case this file knows.
void keepInCorpus(const fs::path& path, const std::string& label,
                  const std::string& extension = ".pcap") {
  // Without the variable nothing is copied. The label's non-alphanumeric characters become '-', so
  // "two VLAN tags" is saved as crafted-two-VLAN-tags.pcap, overwriting any earlier copy.
  const char* directory = std::getenv("LINKWRIGHT_CRAFTED_CORPUS");
  if (directory == nullptr) return;
  std::string name = "crafted-";
  for (const char c : label) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  fs::copy_file(path, fs::path(directory) / (name + extension),
                fs::copy_options::overwrite_existing);
}

constexpr std::int64_t kMs = 1'000'000;
// 1.7 × 10^18 ns fits in int64, and its seconds fit the pcap header's 32 bits.
constexpr std::int64_t kStart = 1'700'000'000LL * 1'000'000'000;

// The default destination port 5004 is the port the SDP's m= line offers.
Packet voicePacket(std::int64_t at, const Bytes& rtpPacket, std::uint16_t from = 16384,
                   std::uint16_t to = 5004) {
  return Packet{kStart + at, ipv4(17, udp(from, to, rtpPacket))};
}

// `count` voice packets `intervalMs` apart at `clockHz`, from sequence 1000.
std::vector<Packet> voice(int count, int payloadType, int intervalMs = 20, int clockHz = 8000,
                          std::size_t bytes = 160) {
  std::vector<Packet> packets;
  // Divides before multiplying, e.g. 8000 Hz at 20 ms gives 8 × 20 = 160 and 48000 Hz gives 960. A
  // clock that is not a whole number of kHz would be truncated.
  const auto step = static_cast<std::uint32_t>(clockHz / 1000 * intervalMs);
  for (int i = 0; i < count; ++i) {
    packets.push_back(
        voicePacket(i * intervalMs * kMs,
                    rtp(static_cast<std::uint16_t>(1000 + i),
                        8000 + step * static_cast<std::uint32_t>(i), payloadType, bytes)));
  }
  return packets;
}

// The INVITE goes from 5060 to 5060 over UDP. Content-Length is the SDP's byte count, so the body
// runs to the end of the message.
Packet sipInvite(std::int64_t at, const std::string& sdp) {
  const std::string message =
      "INVITE sip:bob@198.51.100.2 SIP/2.0\r\nVia: SIP/2.0/UDP 192.0.2.1:5060\r\n"
      "Content-Type: application/sdp\r\nContent-Length: " +
      std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
  return Packet{kStart + at, ipv4(17, udp(5060, 5060, Bytes(message.begin(), message.end())))};
}

// The answerer's offer: RTP for it goes to 198.51.100.2:5004.
std::string sdpOf(const std::string& mediaLine, const std::string& attributes) {
  // `attributes` must bring their own CRLF line ends; only the media line gets one here.
  return "v=0\r\no=- 1 1 IN IP4 198.51.100.2\r\ns=-\r\nc=IN IP4 198.51.100.2\r\nt=0 0\r\n" +
         mediaLine + "\r\n" + attributes;
}

// The defaults describe one rated stream with nothing lost, no copies, events or comfort noise,
// one segment and jitter under 1 ms. Each case sets only what differs.
struct Expected {
  std::size_t listed = 1;
  std::size_t rated = 1;
  std::string encoding;  // of the first stream
  int clockHz = 0;
  double packetIntervalMs = 0;  // 0: none
  std::int64_t received = 0;
  std::int64_t lost = 0;
  std::int64_t duplicated = 0;
  std::int64_t eventPackets = 0;
  std::int64_t comfortNoisePackets = 0;
  std::int64_t segments = 1;
  std::string codec;          // of a rated first stream
  std::string notRatedStart;  // of a first stream not rated
  double maxJitterBelowMs = 1;
};

struct Case {
  const char* name;
  std::vector<Packet> packets;
  Expected expected;
};

std::vector<Case> contentCases() {
  std::vector<Case> cases;
  {
    // A call with a DTMF digit: seven event packets take sequence numbers.
    std::vector<Packet> packets{sipInvite(
        -100 * kMs, sdpOf("m=audio 5004 RTP/AVP 0 101",
                          "a=rtpmap:0 PCMU/8000\r\na=rtpmap:101 telephone-event/8000\r\n"))};
    for (int i = 0; i < 200; ++i) {
      // Packets 100 to 106 are 4-byte events on PT 101, all with packet 100's timestamp, while
      // voice timestamps keep to their index. So events take sequence numbers without moving the
      // voice clock.
      const bool event = i >= 100 && i < 107;
      packets.push_back(voicePacket(
          i * 20 * kMs, rtp(static_cast<std::uint16_t>(1000 + i),
                            event ? 8000 + 160 * 100 : 8000 + 160 * static_cast<std::uint32_t>(i),
                            event ? 101 : 0, event ? 4 : 160)));
    }
    cases.push_back({"events inside voice",
                     packets,
                     {.encoding = "PCMU",
                      .clockHz = 8000,
                      .packetIntervalMs = 20,
                      .received = 200,
                      .eventPackets = 7,
                      .codec = "G.711PLC"}});
  }
  {
    // 100 G.729 packets of 20 bytes on PT 18.
    std::vector<Packet> packets = voice(100, 18, 20, 8000, 20);
    // A 1-byte PT 13 packet one interval earlier, with sequence 999 and timestamp 8000 − 160. It
    // leads the stream and is counted as received but not rated: 101 received, 100 rated.
    packets.insert(packets.begin(), voicePacket(-20 * kMs, rtp(999, 7840, 13, 1)));
    cases.push_back({"comfort noise first",
                     packets,
                     {.encoding = "G729",
                      .clockHz = 8000,
                      .packetIntervalMs = 20,
                      .received = 101,
                      .comfortNoisePackets = 1,
                      .codec = "G.729A"}});
  }
  cases.push_back({"30 ms packets",
                   voice(1000, 8, 30),
                   {.encoding = "PCMA",
                    .clockHz = 8000,
                    .packetIntervalMs = 30,
                    .received = 1000,
                    .codec = "G.711PLC"}});
  cases.push_back({"40 ms packets",
                   voice(750, 0, 40),
                   {.encoding = "PCMU",
                    .clockHz = 8000,
                    .packetIntervalMs = 40,
                    .received = 750,
                    .codec = "G.711PLC"}});
  {
    std::vector<Packet> packets{sipInvite(
        -100 * kMs,
        sdpOf("m=audio 5004 RTP/AVP 111", "a=rtpmap:111 opus/48000/2\r\na=ptime:20\r\n"))};
    // Opus on dynamic PT 111 with 60-byte payloads. The SDP gives its name and 48 kHz clock, yet
    // the stream is listed and not rated.
    for (Packet& packet : voice(100, 111, 20, 48000, 60)) packets.push_back(packet);
    cases.push_back({"48 kHz with SDP",
                     packets,
                     {.rated = 0,
                      .encoding = "opus",
                      .clockHz = 48000,
                      .packetIntervalMs = 20,
                      .received = 100,
                      .notRatedStart = "opus: no impairment constants"}});
  }
  // With no SDP, PT 111 has no encoding, so the clock and interval stay at their zero defaults.
  cases.push_back(
      {"48 kHz without SDP",
       voice(100, 111, 20, 48000, 60),
       {.rated = 0, .received = 100, .notRatedStart = "payload type 111 is named by no SDP"}});
  {
    std::vector<Packet> packets{
        sipInvite(-100 * kMs, sdpOf("m=audio 5004 RTP/AVP 98", "a=rtpmap:98 L16/16000\r\n"))};
    // 640 bytes is 20 ms of 16-bit samples at 16 kHz.
    for (Packet& packet : voice(100, 98, 20, 16000, 640)) packets.push_back(packet);
    cases.push_back({"16 kHz with SDP",
                     packets,
                     {.rated = 0,
                      .encoding = "L16",
                      .clockHz = 16000,
                      .packetIntervalMs = 20,
                      .received = 100,
                      .notRatedStart = "L16: no impairment constants"}});
  }
  cases.push_back({"16 kHz static DVI4 without SDP",
                   voice(100, 6, 20, 16000, 160),
                   {.rated = 0,
                    .encoding = "DVI4",
                    .clockHz = 16000,
                    .packetIntervalMs = 20,
                    .received = 100,
                    .notRatedStart = "DVI4: no impairment constants"}});
  {
    std::vector<Packet> twice;
    // Each packet is followed 30 µs later by an identical copy, so 100 are received and 100
    // duplicated, with nothing lost.
    for (const Packet& packet : voice(100, 0)) {
      twice.push_back(packet);
      Packet copy = packet;
      copy.arrivalNs += 30'000;
      twice.push_back(copy);
    }
    cases.push_back({"every packet twice",
                     twice,
                     {.encoding = "PCMU",
                      .clockHz = 8000,
                      .packetIntervalMs = 20,
                      .received = 100,
                      .duplicated = 100,
                      .codec = "G.711PLC"}});
  }
  {
    std::vector<Packet> packets = voice(200, 0);
    // From packet 100 the timestamps start again near zero, the sequence runs on.
    for (int i = 100; i < 200; ++i) {
      // The timestamps drop back near zero while the sequence runs on unbroken, so the stream
      // splits into two segments with nothing lost.
      packets[static_cast<std::size_t>(i)].ip =
          ipv4(17, udp(16384, 5004,
                       rtp(static_cast<std::uint16_t>(1000 + i),
                           160 * static_cast<std::uint32_t>(i - 100), 0)));
    }
    cases.push_back({"timestamp reset",
                     packets,
                     {.encoding = "PCMU",
                      .clockHz = 8000,
                      .packetIntervalMs = 20,
                      .received = 200,
                      .segments = 2,
                      .codec = "G.711PLC"}});
  }
  {
    std::vector<Packet> packets = voice(200, 0);
    for (int i = 100; i < 200; ++i) {
      // Both the sequence and the timestamps jump at packet 100, which also makes two segments,
      // not loss.
      packets[static_cast<std::size_t>(i)].ip =
          ipv4(17, udp(16384, 5004,
                       rtp(static_cast<std::uint16_t>(40000 + i),
                           900000 + 160 * static_cast<std::uint32_t>(i), 0)));
    }
    cases.push_back({"sequence restart",
                     packets,
                     {.encoding = "PCMU",
                      .clockHz = 8000,
                      .packetIntervalMs = 20,
                      .received = 200,
                      .segments = 2,
                      .codec = "G.711PLC"}});
  }
  {
    std::vector<Packet> packets = voice(300, 0);
    // Sender reports on the RTP port (rtcp-mux) every 100 packets.
    for (int at = 99; at < 300; at += 100) {
      // An RTCP sender report (PT 200, length 6 words). Zero NTP and RTP timestamps are followed
      // by the packet count and the octet count at 160 per packet.
      Bytes report{0x80, 200, 0, 6};
      put32(report, 0x5107ab01);
      for (int i = 0; i < 3; ++i) put32(report, 0);
      put32(report, static_cast<std::uint32_t>(at + 1));
      put32(report, static_cast<std::uint32_t>(160 * (at + 1)));
      // Each earlier report shifts later indexes by one, so the reports land at indexes 100, 201
      // and 302. Each arrives 1 ms after packet `at`, on the same ports as the RTP.
      packets.insert(packets.begin() + (at + 1 + at / 100),
                     voicePacket(at * 20 * kMs + kMs, report));
    }
    cases.push_back({"RTCP on the RTP port",
                     packets,
                     {.encoding = "PCMU",
                      .clockHz = 8000,
                      .packetIntervalMs = 20,
                      .received = 300,
                      .codec = "G.711PLC"}});
  }
  {
    // Both directions of a call, and a video stream beside it.
    std::vector<Packet> packets;
    for (int i = 0; i < 50; ++i) {
      const auto sequence = static_cast<std::uint16_t>(1000 + i);
      const auto timestamp = 8000 + 160 * static_cast<std::uint32_t>(i);
      packets.push_back(voicePacket(i * 20 * kMs, rtp(sequence, timestamp, 0)));
      packets.push_back(
          Packet{kStart + i * 20 * kMs + 5 * kMs,
                 ipv4(17, udp(5004, 16384, rtp(sequence, timestamp, 0, 160, 0x77)), 2, 1)});
      // A third stream on PT 34 with SSRC 0x99 between other ports, 400-byte payloads and
      // timestamps 3000 apart. It is listed but not rated, giving 3 listed and 2 rated.
      packets.push_back(voicePacket(
          i * 20 * kMs + 7 * kMs,
          rtp(sequence, 90000 + 3000 * static_cast<std::uint32_t>(i), 34, 400, 0x99), 16386, 5006));
    }
    cases.push_back({"a call both ways and video",
                     packets,
                     {.listed = 3,
                      .rated = 2,
                      .encoding = "PCMU",
                      .clockHz = 8000,
                      .packetIntervalMs = 20,
                      .received = 50,
                      .codec = "G.711PLC"}});
  }
  return cases;
}

// Checks every figure against the first listed stream only, apart from the listed and rated
// counts.
void check(const CaptureFileRating& rating, const Expected& expected, const std::string& label) {
  SCOPED_TRACE(label);
  ASSERT_EQ(rating.streams.size(), expected.listed);
  std::size_t rated = 0;
  for (const RatedStream& stream : rating.streams) {
    if (!stream.notRated) ++rated;
  }
  EXPECT_EQ(rated, expected.rated);
  const RatedStream& first = rating.streams.front();
  EXPECT_EQ(first.media.encoding, expected.encoding);
  EXPECT_EQ(first.media.clockHz, expected.clockHz);
  EXPECT_EQ(first.packetIntervalMs.value_or(0), expected.packetIntervalMs);
  EXPECT_EQ(first.capture.received, expected.received);
  EXPECT_EQ(first.capture.lost, expected.lost);
  EXPECT_EQ(first.capture.duplicated, expected.duplicated);
  EXPECT_EQ(first.capture.eventPackets, expected.eventPackets);
  EXPECT_EQ(first.capture.comfortNoisePackets, expected.comfortNoisePackets);
  EXPECT_EQ(first.capture.segments, expected.segments);
  EXPECT_LT(first.capture.maxJitterMs, expected.maxJitterBelowMs);
  if (expected.notRatedStart.empty()) {
    // The streamed message is built only when the assertion fails, which is when notRated holds a
    // text.
    ASSERT_FALSE(first.notRated) << *first.notRated;
    EXPECT_EQ(first.codecName, expected.codec);
    // Nothing lost, nothing late: a clean call rates as one.
    EXPECT_EQ(first.summary.results.counters.lostCount, 0);
    EXPECT_EQ(first.summary.results.counters.discardedCount, 0);
    // The rated packets leave out events and comfort noise, e.g. 200 − 7 = 193 in the events case.
    EXPECT_EQ(first.summary.packets,
              expected.received - expected.eventPackets - expected.comfortNoisePackets);
  } else {
    ASSERT_TRUE(first.notRated);
    // Only the start of the reason is compared, so text after it may vary.
    EXPECT_EQ(first.notRated->substr(0, expected.notRatedStart.size()), expected.notRatedStart);
  }
}

TEST(CraftedCaptures, EachCaseIsListedRatedAndCountedAsItIs) {
  for (const Case& one : contentCases()) {
    // Every case reuses one path, so each write replaces the last before it is rated.
    const fs::path path = fs::path(::testing::TempDir()) / "crafted.pcap";
    writePcap(path, 1, one.packets, framings().front().frame);
    keepInCorpus(path, one.name);
    check(rateCaptureFile(path.string()), one.expected, one.name);
  }
}

TEST(CraftedCaptures, EveryLinkTypeAndEncapsulationIsRead) {
  for (const Framing& framing : framings()) {
    const fs::path path = fs::path(::testing::TempDir()) / "crafted-link.pcap";
    writePcap(path, framing.linkType, voice(50, 0), framing.frame);
    keepInCorpus(path, framing.name);
    check(rateCaptureFile(path.string()),
          {.encoding = "PCMU",
           .clockHz = 8000,
           .packetIntervalMs = 20,
           .received = 50,
           .codec = "G.711PLC"},
          framing.name);
  }
}

void writeIpv6Capture(const fs::path& path) {
  std::vector<Packet> packets;
  for (int i = 0; i < 50; ++i) {
    packets.push_back(Packet{
        kStart + i * 20 * kMs,
        ipv6(udp(16384, 5004,
                 rtp(static_cast<std::uint16_t>(i), 160 * static_cast<std::uint32_t>(i), 0)))});
  }
  // Link type 101 is raw IP, so the packet needs no framing.
  writePcap(path, 101, packets, [](const Bytes& ip) { return ip; });
}

TEST(CraftedCaptures, IPv6WithAnExtensionHeaderIsRead) {
  const fs::path path = fs::path(::testing::TempDir()) / "crafted-ipv6.pcap";
  writeIpv6Capture(path);
  keepInCorpus(path, "ipv6 extension header");
  const CaptureFileRating rating = rateCaptureFile(path.string());
  ASSERT_EQ(rating.streams.size(), 1u);
  EXPECT_EQ(rating.streams[0].id.sourceAddress, "2001:db8::1");
  EXPECT_EQ(rating.streams[0].capture.received, 50);
}

TEST(CraftedCaptures, AnUnreadLinkTypeIsNamedOnceWithItsPacketsSkipped) {
  const fs::path path = fs::path(::testing::TempDir()) / "crafted-token-ring.pcap";
  // Link type 6 is not read. The reader must fail by naming the link type, and must not report the
  // file as cut short.
  writePcap(path, 6, voice(5, 0), [](const Bytes& ip) { return ip; });
  try {
    rateCaptureFile(path.string());
    FAIL() << "no stream to rate";
  } catch (const CaptureError& error) {
    EXPECT_NE(std::string(error.what()).find("link type"), std::string::npos) << error.what();
    EXPECT_EQ(std::string(error.what()).find("cut short"), std::string::npos) << error.what();
  }
}

void writeSenderReportCapture(const fs::path& path) {
  // The sender sent 120 packets from 1000; the capture holds 1010 to 1109.
  std::vector<Packet> packets;
  // Sequences 1010 to 1109, each at its own slot 20 ms apart, as if the first ten were sent and
  // never captured.
  for (int i = 10; i < 110; ++i) {
    packets.push_back(voicePacket(i * 20 * kMs, rtp(static_cast<std::uint16_t>(1000 + i),
                                                    160 * static_cast<std::uint32_t>(i), 0)));
  }
  // The report goes from port 16385 to 5005, one above the RTP ports. It carries `sent` packets
  // and 160 octets each, optionally followed by a BYE (PT 203, one source) in the same compound
  // packet.
  const auto report = [](std::uint32_t sent, bool bye) {
    Bytes b{0x80, 200, 0, 6};
    put32(b, 0x5107ab01);
    for (int i = 0; i < 3; ++i) put32(b, 0);
    put32(b, sent);
    put32(b, sent * 160);
    if (bye) {
      b = b + Bytes{0x81, 203, 0, 1};
      put32(b, 0x5107ab01);
    }
    return b;
  };
  // After packet 1059 the sender had sent 60; with its BYE, 120.
  packets.insert(packets.begin() + 50, voicePacket(1190 * kMs, report(60, false), 16385, 5005));
  packets.push_back(voicePacket(2500 * kMs, report(120, true), 16385, 5005));
  writePcap(path, 1, packets, framings().front().frame);
}

TEST(CraftedCaptures, SenderReportsGiveTheLossBeforeTheFirstAndAfterTheLastPacket) {
  const fs::path path = fs::path(::testing::TempDir()) / "crafted-rtcp.pcap";
  writeSenderReportCapture(path);
  keepInCorpus(path, "sender reports");
  const CaptureFileRating rating = rateCaptureFile(path.string());
  ASSERT_EQ(rating.streams.size(), 1u);
  const RatedStream& stream = rating.streams[0];
  EXPECT_EQ(stream.capture.lostBefore, 10);
  EXPECT_EQ(stream.capture.lostAfter, 10);
  EXPECT_EQ(stream.capture.lost, 20);
  // The rating counts the edge losses too, not just gaps between captured packets.
  EXPECT_EQ(stream.summary.results.counters.lostCount, 20);
  ASSERT_TRUE(stream.capture.rtcp);
  // The sender count comes from the last report, 120, not the first.
  EXPECT_EQ(stream.capture.rtcp->senderPackets, 120u);
}

struct PcapngCase {
  const char* name;
  std::vector<Interface> interfaces;
  std::vector<Packet> packets;
  std::vector<std::size_t> onInterface;
  Expected expected;
};

// Captures taken on several interfaces at once.
std::vector<PcapngCase> pcapngCases() {
  // The microsecond interface divides arrivals by 1000. All arrivals fall on whole milliseconds,
  // so no time is lost there.
  const Interface ethernetInMicroseconds{1, 6, framings()[0].frame};
  const Interface cookedInNanoseconds{113, 9, framings()[2].frame};
  const Interface rawIpInNanoseconds{101, 9, framings()[4].frame};
  const Expected clean{.encoding = "PCMU",
                       .clockHz = 8000,
                       .packetIntervalMs = 20,
                       .received = 100,
                       .codec = "G.711PLC"};
  std::vector<PcapngCase> cases;
  {
    // One stream whose packets alternate between the two interfaces.
    PcapngCase split{"one stream on two interfaces",
                     {ethernetInMicroseconds, cookedInNanoseconds},
                     voice(100, 0),
                     {},
                     clean};
    // Alternate packets go on each interface, so one stream's packets arrive through two framings
    // and two timestamp resolutions.
    for (std::size_t i = 0; i < split.packets.size(); ++i) split.onInterface.push_back(i % 2);
    cases.push_back(split);
  }
  {
    // A call both ways, each way on an interface of its own.
    PcapngCase each{
        "a stream on each interface", {ethernetInMicroseconds, rawIpInNanoseconds}, {}, {}, clean};
    // Two streams, both rated; check still inspects only the first.
    each.expected.listed = 2;
    each.expected.rated = 2;
    for (int i = 0; i < 100; ++i) {
      const auto sequence = static_cast<std::uint16_t>(1000 + i);
      const auto timestamp = 8000 + 160 * static_cast<std::uint32_t>(i);
      each.packets.push_back(voicePacket(i * 20 * kMs, rtp(sequence, timestamp, 0)));
      each.onInterface.push_back(0);
      each.packets.push_back(
          Packet{kStart + i * 20 * kMs + 5 * kMs,
                 ipv4(17, udp(5004, 16384, rtp(sequence, timestamp, 0, 160, 0x77)), 2, 1)});
      each.onInterface.push_back(1);
    }
    cases.push_back(each);
  }
  return cases;
}

// Each interface's packets are read with its own link type and clock.
TEST(CraftedCaptures, APcapngOfInterfacesOfDifferentLinkTypesReadsEach) {
  for (const PcapngCase& c : pcapngCases()) {
    const fs::path path = fs::path(::testing::TempDir()) / "crafted-interfaces.pcapng";
    writePcapng(path, c.interfaces, c.packets, c.onInterface);
    keepInCorpus(path, c.name, ".pcapng");
    const CaptureFileRating rating = rateCaptureFile(path.string());
    // front() is read only when the check fails, which is when the list is not empty.
    EXPECT_TRUE(rating.notes.empty()) << rating.notes.front();
    EXPECT_TRUE(rating.warnings.empty()) << rating.warnings.front();
    check(rating, c.expected, c.name);
  }
}

void writeUnreadInterfaceCapture(const fs::path& path) {
  // Voice on Ethernet, with a token ring interface's five packets among it.
  std::vector<Packet> packets = voice(100, 0);
  std::vector<std::size_t> onInterface(packets.size(), 0);
  for (const std::size_t at :
       {std::size_t{10}, std::size_t{30}, std::size_t{50}, std::size_t{70}, std::size_t{90}}) {
    // Each copy is of the packet then at `at` and goes on interface 1, link type 6. Since those
    // packets are skipped, the stream counts 100 received and no copies.
    packets.insert(packets.begin() + static_cast<std::ptrdiff_t>(at), packets[at]);
    onInterface.insert(onInterface.begin() + static_cast<std::ptrdiff_t>(at), 1);
  }
  writePcapng(path, {{1, 9, framings()[0].frame}, {6, 9, [](const Bytes& ip) { return ip; }}},
              packets, onInterface);
}

TEST(CraftedCaptures, AnUnreadInterfaceIsNamedOnceAndTheOthersRead) {
  const fs::path path = fs::path(::testing::TempDir()) / "crafted-unread-interface.pcapng";
  writeUnreadInterfaceCapture(path);
  keepInCorpus(path, "an unread interface", ".pcapng");
  const CaptureFileRating rating = rateCaptureFile(path.string());
  EXPECT_TRUE(rating.notes.empty()) << rating.notes.front();
  // Exactly one warning for the interface, naming its link type and its 5 skipped packets.
  EXPECT_EQ(
      rating.warnings,
      std::vector<std::string>{
          path.string() + ": link type IEEE802 is not one this reads; its 5 packets are skipped"});
  check(rating,
        {.encoding = "PCMU",
         .clockHz = 8000,
         .packetIntervalMs = 20,
         .received = 100,
         .codec = "G.711PLC"},
        "an unread interface");
}

bool tsharkInstalled() {
  // The POSIX shell's command -v is zero only when tshark is found on the path.
  return std::system("command -v tshark >/dev/null 2>&1") == 0;
}

// One row of tshark's RTP stream table, found by its RTP heuristic: crafted
// streams have no SIP call to set them up.
struct TsharkStream {
  std::string name;  // "192.0.2.1:16384 > 198.51.100.2:5004 0x5107AB01"
  long long packets = 0;
  long long lost = 0;      // expected less packets: copies make it negative
  bool problems = false;   // a sequence number or timestamp out of step
  bool restarted = false;  // ours: a sequence restart began a new segment
};

struct TsharkReading {
  long long frames = 0;
  std::vector<TsharkStream> streams;
};

// Parses tshark's text output word by word. Rows that match neither shape below are ignored, and
// streams are sorted by name so they line up with ourStreams.
TsharkReading tsharkReading(const std::string& text) {
  TsharkReading reading;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    // The one interval of the frame statistics: "| 0.000 <> 0.980 | 50 | 10700 |".
    if (row.size() == 9 && row[2] == "<>") reading.frames = std::stoll(row[5]);
    // The payload column may hold several words ("g711U, telephone-event"):
    // the packet count is the first whole number after the SSRC.
    const auto ssrc = std::find_if(
        row.begin(), row.end(), [](const std::string& word) { return word.rfind("0x", 0) == 0; });
    // The four words before the SSRC are source address, source port, destination address and
    // destination port. A row with fewer than six words before it cannot hold them.
    if (ssrc == row.end() || ssrc - row.begin() < 6) continue;
    const auto count = std::find_if(ssrc + 1, row.end(), [](const std::string& word) {
      return std::all_of(word.begin(), word.end(), [](char c) { return std::isdigit(c) != 0; });
    });
    // The lost count is the word after the packet count, so a row ending on the count is skipped.
    if (count == row.end() || count + 1 == row.end()) continue;
    TsharkStream stream;
    stream.name =
        *(ssrc - 4) + ":" + *(ssrc - 3) + " > " + *(ssrc - 2) + ":" + *(ssrc - 1) + " " + *ssrc;
    stream.packets = std::stoll(*count);
    stream.lost = std::stoll(*(count + 1));
    stream.problems = row.back() == "X";
    reading.streams.push_back(stream);
  }
  std::sort(reading.streams.begin(), reading.streams.end(),
            [](const TsharkStream& a, const TsharkStream& b) { return a.name < b.name; });
  return reading;
}

// tshark on each capture, a few at once: most of its time is its start.
std::vector<TsharkReading> tsharkReadings(const std::vector<fs::path>& captures) {
  constexpr std::size_t kAtOnce = 6;
  std::vector<TsharkReading> readings;
  // Starts up to six tshark processes, then reads them in the order started, so readings stay in
  // the same order as `captures`.
  for (std::size_t start = 0; start < captures.size(); start += kAtOnce) {
    std::vector<std::FILE*> pipes;
    for (std::size_t i = start; i < std::min(captures.size(), start + kAtOnce); ++i) {
      // -n turns off name lookups, -q leaves only the statistics, and the heuristic finds RTP
      // without SIP. io,stat,0 gives one interval over the whole capture, and the path is
      // single-quoted for the shell.
      const std::string command = "tshark -n -r '" + captures[i].string() +
                                  "' -q -o rtp.heuristic_rtp:TRUE -z io,stat,0 -z rtp,streams "
                                  "2>/dev/null";
      pipes.push_back(::popen(command.c_str(), "r"));
    }
    for (std::FILE* pipe : pipes) {
      std::string text;
      char buffer[4096];
      for (std::size_t n;
           pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, n);
      }
      // A failed popen still adds an empty reading, keeping the indexes aligned with the captures.
      if (pipe != nullptr) ::pclose(pipe);
      readings.push_back(tsharkReading(text));
    }
  }
  return readings;
}

// Our reading in tshark's terms.
std::vector<TsharkStream> ourStreams(const CaptureFileRating& rating) {
  std::vector<TsharkStream> streams;
  for (const RatedStream& rated : rating.streams) {
    char ssrc[16];
    // Uppercase and eight digits, to match tshark's 0x5107AB01.
    std::snprintf(ssrc, sizeof ssrc, "0x%08X", static_cast<unsigned>(rated.id.ssrc));
    const CaptureStreamFigures& c = rated.capture;
    TsharkStream stream;
    stream.name = rated.id.sourceAddress + ":" + std::to_string(rated.id.sourcePort) + " > " +
                  rated.id.destinationAddress + ":" + std::to_string(rated.id.destinationPort) +
                  " " + ssrc;
    // tshark counts every copy as a packet.
    stream.packets = c.received + c.duplicated;
    // tshark counts from the first packet to the last; the sender's reports
    // tell us of those before and after.
    stream.lost = c.lost - c.lostBefore.value_or(0) - c.lostAfter.value_or(0) - c.duplicated;
    // Any copy, reordering, restart or second segment counts as out of step, as tshark's X mark
    // does.
    stream.problems = c.duplicated > 0 || c.outOfOrder > 0 || c.restart || c.segments > 1;
    stream.restarted = c.restart.has_value();
    streams.push_back(stream);
  }
  std::sort(streams.begin(), streams.end(),
            [](const TsharkStream& a, const TsharkStream& b) { return a.name < b.name; });
  return streams;
}

// Every crafted capture tshark reads: it finds the packets and streams we do,
// with the same packet counts and losses, and flags the same streams as out
// of step. Where a sequence restarts we begin a new segment and tshark counts
// the jump as loss, so a restarted stream's loss is not compared.
TEST(CraftedCaptures, TsharkAgreesOnEachCraftedCapture) {
  if (!tsharkInstalled()) {
    GTEST_SKIP() << "tshark is not installed (scripts/install-deps.sh installs it)";
  }
  struct Crafted {
    std::string name;
    std::function<void(const fs::path&)> write;
  };
  std::vector<Crafted> crafted;
  for (const Case& one : contentCases()) {
    // The packets are captured by value, since the vector that contentCases returns is gone once
    // the loop ends.
    crafted.push_back({one.name, [packets = one.packets](const fs::path& path) {
                         writePcap(path, 1, packets, framings().front().frame);
                       }});
  }
  for (const Framing& framing : framings()) {
    // The reference stays valid because framings() returns a static vector.
    crafted.push_back({framing.name, [&framing](const fs::path& path) {
                         writePcap(path, framing.linkType, voice(50, 0), framing.frame);
                       }});
  }
  crafted.push_back({"ipv6 extension header", writeIpv6Capture});
  crafted.push_back({"sender reports", writeSenderReportCapture});
  for (const PcapngCase& c : pcapngCases()) {
    crafted.push_back({c.name, [c](const fs::path& path) {
                         writePcapng(path, c.interfaces, c.packets, c.onInterface);
                       }});
  }
  crafted.push_back({"an unread interface", writeUnreadInterfaceCapture});

  std::vector<fs::path> paths;
  // Every capture is written first so tshark can read them in batches, then each is read both ways
  // by index.
  for (std::size_t i = 0; i < crafted.size(); ++i) {
    paths.push_back(fs::path(::testing::TempDir()) /
                    ("crafted-tshark-" + std::to_string(i) + ".pcapng"));
    crafted[i].write(paths.back());
  }
  const std::vector<TsharkReading> readings = tsharkReadings(paths);
  for (std::size_t k = 0; k < crafted.size(); ++k) {
    SCOPED_TRACE(crafted[k].name);
    // tshark's frame count must equal every packet our reader saw, including skipped and non-RTP
    // ones.
    EXPECT_EQ(readings[k].frames, readCapture(paths[k].string()).packets);
    const std::vector<TsharkStream>& theirs = readings[k].streams;
    const std::vector<TsharkStream> ours = ourStreams(rateCaptureFile(paths[k].string()));
    // The sizes must match before comparing pairwise, since both lists are sorted by name.
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      SCOPED_TRACE(ours[i].name);
      EXPECT_EQ(theirs[i].name, ours[i].name);
      EXPECT_EQ(theirs[i].packets, ours[i].packets);
      EXPECT_EQ(theirs[i].problems, ours[i].problems);
      if (!ours[i].restarted) {
        EXPECT_EQ(theirs[i].lost, ours[i].lost);
      }
    }
  }
}

}  // namespace
}  // namespace linkwright
