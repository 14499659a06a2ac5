/*
 * Builds test packets byte by byte and writes them to pcap files. rtpFrame wraps a 12-byte RTP
 * header and 20 payload bytes in a UDP datagram, then in an IPv4 or IPv6 packet, then in the link
 * header that the FixtureLink asks for. writeFixtureCapture records the frames under the link type
 * that dltOf gives for a FixtureLink, so the frames and the file have to be given the same link.
 * Every multi-byte field is written high byte first through put16 and put32.
 */
#include "support/capture_fixture.h"

#include <pcap/pcap.h>

#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace linkwright::testing {

namespace {

// Writes the low 16 bits high byte first and drops any higher bits, so put16(out, 0x12345) gives
// 0x23, 0x45.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// Writes 32 bits as two put16 calls, high half first, so 0x01020304 becomes 01 02 03 04.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value >> 16);
  put16(out, value & 0xFFFF);
}

std::vector<std::uint8_t> udpDatagram(std::uint16_t sourcePort, std::uint16_t destinationPort,
                                      const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> udp;
  put16(udp, sourcePort);
  put16(udp, destinationPort);
  // The UDP length includes its own 8-byte header, so 32 RTP bytes give 40; the checksum is left
  // at zero.
  put16(udp, static_cast<std::uint32_t>(8 + payload.size()));
  put16(udp, 0);
  udp.insert(udp.end(), payload.begin(), payload.end());
  return udp;
}

// The total length includes the 20-byte header, so a 40-byte datagram gives 60. The header
// checksum is left at zero, and answer swaps the source and destination addresses.
std::vector<std::uint8_t> ipv4(const std::vector<std::uint8_t>& udp, bool answer = false) {
  std::vector<std::uint8_t> ip{0x45, 0};
  put16(ip, static_cast<std::uint32_t>(20 + udp.size()));
  put32(ip, 0);
  ip.insert(ip.end(), {64, 17, 0, 0});
  const std::initializer_list<std::uint8_t> near{192, 0, 2, 1};
  const std::initializer_list<std::uint8_t> far{198, 51, 100, 2};
  ip.insert(ip.end(), answer ? far : near);
  ip.insert(ip.end(), answer ? near : far);
  ip.insert(ip.end(), udp.begin(), udp.end());
  return ip;
}

// Unlike IPv4, this length field counts only what follows the 40-byte header, so a 40-byte
// datagram gives 40. The two addresses differ only in their last byte, and answer swaps them.
std::vector<std::uint8_t> ipv6(const std::vector<std::uint8_t>& udp, bool answer = false) {
  std::vector<std::uint8_t> ip{0x60, 0, 0, 0};
  put16(ip, static_cast<std::uint32_t>(udp.size()));
  ip.insert(ip.end(), {17, 64});
  std::vector<std::uint8_t> source{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  std::vector<std::uint8_t> destination = source;
  destination[15] = 2;
  if (answer) std::swap(source, destination);
  ip.insert(ip.end(), source.begin(), source.end());
  ip.insert(ip.end(), destination.begin(), destination.end());
  ip.insert(ip.end(), udp.begin(), udp.end());
  return ip;
}

// The destination and source addresses come first. With vlan a four-byte tag follows, then the
// type, so the body starts at byte 18 instead of 14.
std::vector<std::uint8_t> ethernet(std::uint16_t type, const std::vector<std::uint8_t>& body,
                                   bool vlan) {
  std::vector<std::uint8_t> frame{2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1};
  if (vlan) {
    put16(frame, 0x8100);
    put16(frame, 42);
  }
  put16(frame, type);
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

// Maps each FixtureLink to the libpcap link type its frames carry. Both Ethernet kinds share one
// type, since the tag sits inside the frame.
int dltOf(FixtureLink link) {
  switch (link) {
    case FixtureLink::kEthernet:
    case FixtureLink::kEthernetVlan:
      return DLT_EN10MB;
    case FixtureLink::kLinuxCooked:
      return DLT_LINUX_SLL;
    case FixtureLink::kLinuxCooked2:
      return 276;
    case FixtureLink::kRawIpv4:
    case FixtureLink::kRawIpv6:
      return DLT_RAW;
  }
  return DLT_EN10MB;
}

}  // namespace

std::vector<std::uint8_t> rtpFrame(const FixturePacket& packet, FixtureLink link) {
  // A 12-byte RTP header (two leading bytes, then sequence, timestamp and SSRC), followed by 20
  // bytes of 0xFF as the payload.
  std::vector<std::uint8_t> rtp{0x80, static_cast<std::uint8_t>(packet.payloadType)};
  put16(rtp, packet.sequence);
  put32(rtp, packet.rtpTimestamp);
  put32(rtp, packet.ssrc);
  rtp.resize(rtp.size() + 20, 0xFF);
  const std::vector<std::uint8_t> udp = udpDatagram(packet.sourcePort, packet.destinationPort, rtp);
  switch (link) {
    case FixtureLink::kEthernet:
      return ethernet(0x0800, ipv4(udp, packet.answer), false);
    case FixtureLink::kEthernetVlan:
      return ethernet(0x0800, ipv4(udp, packet.answer), true);
    // The cooked header is 16 bytes, and its last two bytes hold the protocol type.
    case FixtureLink::kLinuxCooked: {
      std::vector<std::uint8_t> frame{0, 0, 0, 1, 0, 6, 2, 0, 0, 0, 0, 1, 0, 0};
      put16(frame, 0x0800);
      const auto ip = ipv4(udp, packet.answer);
      frame.insert(frame.end(), ip.begin(), ip.end());
      return frame;
    }
    // In this form the protocol type comes first and 18 more header bytes follow, 20 bytes in all.
    case FixtureLink::kLinuxCooked2: {
      std::vector<std::uint8_t> frame;
      put16(frame, 0x0800);
      frame.insert(frame.end(), {0, 0, 0, 0, 0, 2, 0, 1, 0, 6, 2, 0, 0, 0, 0, 1, 0, 0});
      const auto ip = ipv4(udp, packet.answer);
      frame.insert(frame.end(), ip.begin(), ip.end());
      return frame;
    }
    case FixtureLink::kRawIpv4:
      return ipv4(udp, packet.answer);
    case FixtureLink::kRawIpv6:
      return ipv6(udp, packet.answer);
  }
  // Reached only for a value outside FixtureLink, in which case the frame is empty.
  return {};
}

std::vector<std::uint8_t> udpFrame(std::uint16_t sourcePort, std::uint16_t destinationPort,
                                   const std::vector<std::uint8_t>& payload) {
  // Always IPv4 over untagged Ethernet, sent in the forward direction.
  return ethernet(0x0800, ipv4(udpDatagram(sourcePort, destinationPort, payload)), false);
}

void writeFixtureCapture(const std::string& path, FixtureLink link,
                         const std::vector<FixtureFrame>& frames) {
  // The dead handle only supplies the link type, snapshot length and nanosecond precision that the
  // file header records; nothing is captured.
  pcap_t* dead =
      pcap_open_dead_with_tstamp_precision(dltOf(link), 65535, PCAP_TSTAMP_PRECISION_NANO);
  pcap_dumper_t* dumper = pcap_dump_open(dead, path.c_str());
  if (dumper == nullptr) throw std::runtime_error(pcap_geterr(dead));
  for (const FixtureFrame& frame : frames) {
    pcap_pkthdr header{};
    // With nanosecond precision, tv_usec carries nanoseconds, so 1'500'000'001 ns is stored as 1 s
    // and 500'000'001.
    header.ts.tv_sec = static_cast<time_t>(frame.arrivalNs / 1'000'000'000);
    header.ts.tv_usec = static_cast<suseconds_t>(frame.arrivalNs % 1'000'000'000);
    header.caplen = static_cast<bpf_u_int32>(frame.bytes.size());
    // Frames are never truncated: the captured length and the original length are equal.
    header.len = header.caplen;
    pcap_dump(reinterpret_cast<u_char*>(dumper), &header, frame.bytes.data());
  }
  pcap_dump_close(dumper);
  pcap_close(dead);
}

std::vector<FixturePacket> steadyStream(int count, std::uint16_t first) {
  std::vector<FixturePacket> packets;
  for (int i = 0; i < count; ++i) {
    FixturePacket packet;
    // Arrivals start at a fixed base and step by 20 ms. Timestamps step by 160 per packet, which
    // is 20 ms of samples at 8 kHz.
    packet.arrivalNs = 1'700'000'000'000'000'000 + std::int64_t{i} * 20'000'000;
    // The cast wraps the sequence number, so a first value of 65535 gives 65535, 0, 1 and so on.
    packet.sequence = static_cast<std::uint16_t>(first + i);
    packet.rtpTimestamp = static_cast<std::uint32_t>(1000 + 160 * i);
    packets.push_back(packet);
  }
  return packets;
}

}  // namespace linkwright::testing
