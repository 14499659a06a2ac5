/*
 * Builds Ethernet II, IPv4 and UDP headers in place over the first 42 bytes of a frame whose
 * payload already follows them. It fills in a valid IPv4 header checksum and a UDP checksum over
 * pseudo-header, header and payload. It also formats an IPv4 address as dotted text.
 */
#include "capture/ethernet_udp_frame.h"

#include <algorithm>
#include <cstdio>

#include "capture/network_bytes.h"

namespace linkwright {

namespace {

constexpr std::size_t kEthernetBytes = 14;
constexpr std::size_t kIpv4Bytes = 20;
constexpr std::uint8_t kProtocolUdp = 17;

// The one's complement sum of big-endian 16-bit words (RFC 1071), unfolded;
// an odd last byte is padded with zero.
std::uint64_t wordSum(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t sum = 0;
  std::size_t i = 0;
  // Summed unfolded in 64 bits, so no carry is lost before folding.
  for (; i + 1 < size; i += 2) sum += (std::uint32_t{bytes[i]} << 8) | bytes[i + 1];
  if (i < size) sum += std::uint32_t{bytes[i]} << 8;
  return sum;
}

std::uint16_t folded(std::uint64_t sum) {
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

}  // namespace

void fillEthernetUdpHeaders(std::span<std::uint8_t> frame, const UdpHost& from,
                            std::uint16_t fromPort, const UdpHost& to, std::uint16_t toPort,
                            std::uint8_t tos, std::uint16_t identification) {
  std::uint8_t* f = frame.data();
  std::copy(to.mac.begin(), to.mac.end(), f);
  std::copy(from.mac.begin(), from.mac.end(), f + 6);
  put16(f + 12, 0x0800);

  // Everything after the 34 bytes of Ethernet and IPv4 headers. The frame must be at least 42
  // bytes.
  const std::size_t udpLength = frame.size() - kEthernetBytes - kIpv4Bytes;
  std::uint8_t* ip = f + kEthernetBytes;
  // Version 4, header length 5 words, with no options.
  ip[0] = 0x45;
  ip[1] = tos;
  put16(ip + 2, static_cast<std::uint32_t>(kIpv4Bytes + udpLength));
  put16(ip + 4, identification);
  put16(ip + 6, 0x4000);  // don't fragment
  ip[8] = 64;
  ip[9] = kProtocolUdp;
  // Zeroed first, because the checksum is computed over the header including this field.
  put16(ip + 10, 0);
  put32(ip + 12, from.address);
  put32(ip + 16, to.address);
  put16(ip + 10, folded(wordSum(ip, kIpv4Bytes)));

  std::uint8_t* udp = ip + kIpv4Bytes;
  put16(udp, fromPort);
  put16(udp + 2, toPort);
  put16(udp + 4, static_cast<std::uint32_t>(udpLength));
  put16(udp + 6, 0);
  // The pseudo-header: addresses, protocol and length (RFC 768).
  const std::uint64_t pseudo = (from.address >> 16) + (from.address & 0xFFFF) + (to.address >> 16) +
                               (to.address & 0xFFFF) + kProtocolUdp + udpLength;
  std::uint16_t checksum = folded(pseudo + wordSum(udp, udpLength));
  // 0 would say "no checksum"; its other spelling is sent instead.
  if (checksum == 0) checksum = 0xFFFF;
  put16(udp + 6, checksum);
}

std::array<char, 16> ipv4Text(std::uint32_t address) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

}  // namespace linkwright
