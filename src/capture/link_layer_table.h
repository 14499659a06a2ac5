#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace linkwright {

// A TCP segment's or UDP datagram's addresses, ports and payload, however
// deep in tunnels and tags it was carried.
struct TransportPayload {
  int family = 0;  // AF_INET or AF_INET6
  std::array<std::uint8_t, 16> source{};
  std::array<std::uint8_t, 16> destination{};
  std::uint16_t sourcePort = 0;
  std::uint16_t destinationPort = 0;
  std::uint8_t protocol = 0;  // 6 TCP, 17 UDP
  std::span<const std::uint8_t> payload;
};

using LinkDecoder = std::optional<TransportPayload> (*)(std::span<const std::uint8_t> frame);

// One link type a capture may declare: its code (LINKTYPE_/DLT_ value), its
// name in messages and how a frame of it is taken apart.
struct LinkLayerRow {
  int code = 0;
  std::string_view name;
  LinkDecoder decode = nullptr;
};

// The link types read; a capture of any other is named with its packets
// skipped.
std::span<const LinkLayerRow> linkLayerTable();
const LinkLayerRow* findLinkLayer(int code);

// An IPv4 or IPv6 packet (the version in its first nibble) to its TCP or UDP
// payload, through tunnels (GRE, ERSPAN, VXLAN, IP in IP).
std::optional<TransportPayload> transportOfIp(std::span<const std::uint8_t> ip);

}  // namespace linkwright
