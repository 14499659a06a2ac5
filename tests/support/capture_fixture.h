#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linkwright::testing {

// One RTP packet of a fixture capture.
struct FixturePacket {
  std::int64_t arrivalNs = 0;
  std::uint16_t sequence = 0;
  std::uint32_t rtpTimestamp = 0;
  std::uint32_t ssrc = 0x11223344;
  int payloadType = 0;
  std::uint16_t sourcePort = 7000;
  std::uint16_t destinationPort = 7002;
  // Sent the other way, as the far end of a call answers: its addresses
  // swapped (give it swapped ports too for the call's other direction).
  bool answer = false;
};

// How a fixture frames its IP packets.
enum class FixtureLink {
  kEthernet,
  kEthernetVlan,
  kLinuxCooked,
  kLinuxCooked2,
  kRawIpv4,
  kRawIpv6
};

// RTP over UDP over IPv4 (IPv6 for kRawIpv6) from 192.0.2.1 to 198.51.100.2
// (2001:db8::1 to 2001:db8::2), or back for an answer, 20 payload bytes.
std::vector<std::uint8_t> rtpFrame(const FixturePacket& packet, FixtureLink link);

// A UDP datagram whose payload is `payload`, framed as Ethernet.
std::vector<std::uint8_t> udpFrame(std::uint16_t sourcePort, std::uint16_t destinationPort,
                                   const std::vector<std::uint8_t>& payload);

struct FixtureFrame {
  std::int64_t arrivalNs = 0;
  std::vector<std::uint8_t> bytes;
};

// Writes a nanosecond pcap file of `frames` with libpcap.
void writeFixtureCapture(const std::string& path, FixtureLink link,
                         const std::vector<FixtureFrame>& frames);

// A steady G.711 stream: `count` packets 20 ms apart from sequence `first`.
std::vector<FixturePacket> steadyStream(int count, std::uint16_t first = 100);

}  // namespace linkwright::testing
