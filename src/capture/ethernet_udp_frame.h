#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace linkwright {

// One end of a UDP exchange on a written capture's Ethernet.
struct UdpHost {
  std::array<std::uint8_t, 6> mac{};
  std::uint32_t address = 0;  // IPv4, host order
};

// Ethernet, IPv4 without options and UDP.
inline constexpr std::size_t kEthernetUdpHeaderBytes = 14 + 20 + 8;

// Fills the first kEthernetUdpHeaderBytes of `frame` for a datagram from
// `from` to `to` whose payload is the rest of `frame`: lengths, the IPv4
// header checksum and the UDP checksum over that payload, so that a
// receiving host would take it. tos: the IPv4 type-of-service byte (DSCP).
void fillEthernetUdpHeaders(std::span<std::uint8_t> frame, const UdpHost& from,
                            std::uint16_t fromPort, const UdpHost& to, std::uint16_t toPort,
                            std::uint8_t tos, std::uint16_t identification);

// "192.0.2.10": an IPv4 address as text.
std::array<char, 16> ipv4Text(std::uint32_t address);

}  // namespace linkwright
