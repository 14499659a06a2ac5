/*
 * Turns a captured frame of one of the listed link types into the TCP or UDP payload it carries,
 * along with the IP addresses and ports around it. Each entry decoder in kLinkLayers strips its
 * own link header and hands an EtherType or an IP packet to byEtherType or ipAt. From there the
 * functions call one another through VLAN tags, MPLS, PPPoE, GRE, ERSPAN, IP in IP and VXLAN until
 * transportAt reaches a UDP or TCP header. depth grows with each tunnel entered, and ethernetAt
 * and ipAt refuse anything past kMaxDepth, which bounds the recursion. A header that is too short
 * or of an unread kind yields nullopt, and every payload span points into the caller's frame.
 */
#include "capture/link_layer_table.h"

#include <arpa/inet.h>
#include <pcap/dlt.h>

#include <cstring>

namespace linkwright {

namespace {

// IP protocol numbers, as the IPv4 protocol field and the IPv6 next-header field carry them.
constexpr std::uint8_t kProtocolIpv4InIp = 4;
constexpr std::uint8_t kProtocolTcp = 6;
constexpr std::uint8_t kProtocolUdp = 17;
constexpr std::uint8_t kProtocolIpv6InIp = 41;
constexpr std::uint8_t kProtocolGre = 47;
// VXLAN's UDP port; only datagrams sent to it are tried as VXLAN.
constexpr std::uint16_t kVxlanPort = 4789;
// Tunnels inside tunnels end somewhere: deeper than this is not a call.
constexpr int kMaxDepth = 6;

// Big-endian 16 bits at p; each caller has already checked that both bytes are there.
std::uint16_t read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Declared ahead because the IP, Ethernet, GRE and transport decoders call one another in a cycle.
std::optional<TransportPayload> ipAt(std::span<const std::uint8_t> ip, int depth);
std::optional<TransportPayload> ethernetAt(std::span<const std::uint8_t> frame, int depth);

// rest starts just after the two EtherType bytes. depth is passed on unchanged here; ipAt and
// ethernetAt do the checking.
std::optional<TransportPayload> byEtherType(std::uint16_t type, std::span<const std::uint8_t> rest,
                                            int depth) {
  // VLAN tags (802.1Q, 802.1ad and the older QinQ types), any number of them.
  while ((type == 0x8100 || type == 0x88A8 || type == 0x9100 || type == 0x9200) &&
         rest.size() >= 4) {
    // A tag is 4 bytes: the tag control field, then the next EtherType, so rest 00 64 08 00 leaves
    // type 0x0800. When fewer than 4 bytes remain, the tag type falls to the default and yields
    // nullopt.
    type = read16(rest.data() + 2);
    rest = rest.subspan(4);
  }
  switch (type) {
    // IPv4 and IPv6 both go to ipAt, which tells them apart by the version nibble rather than by
    // this type.
    case 0x0800:
    case 0x86DD:
      return ipAt(rest, depth);
    case 0x8847:  // MPLS unicast and multicast: labels until the bottom one
    case 0x8848: {
      while (rest.size() >= 4) {
        // The bottom-of-stack bit is the low bit of each 4-byte label entry's third byte.
        const bool bottom = (rest[2] & 0x01) != 0;
        rest = rest.subspan(4);
        if (bottom) break;
      }
      // The labels used up the frame, or nothing follows the bottom label.
      if (rest.empty()) return std::nullopt;
      // No type field says what the labels carry, so the first nibble of what follows decides.
      const int version = rest[0] >> 4;
      if (version == 4 || version == 6) return ipAt(rest, depth);
      // An Ethernet pseudowire, with its control word (first nibble 0).
      if (version == 0 && rest.size() >= 4) return ethernetAt(rest.subspan(4), depth + 1);
      return std::nullopt;
    }
    case 0x8864: {  // PPPoE session: its header, then PPP's protocol
      // The PPPoE session header is 6 bytes (version and type, code, session id, length), and
      // PPP's 2-byte protocol follows at offset 6.
      if (rest.size() < 8) return std::nullopt;
      const std::uint16_t ppp = read16(rest.data() + 6);
      // 0x0021 is IPv4 and 0x0057 is IPv6 among PPP protocol numbers.
      if (ppp == 0x0021 || ppp == 0x0057) return ipAt(rest.subspan(8), depth);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::optional<TransportPayload> ethernetAt(std::span<const std::uint8_t> frame, int depth) {
  // 14 bytes: two MAC addresses and the EtherType at offset 12.
  if (depth > kMaxDepth || frame.size() < 14) return std::nullopt;
  return byEtherType(read16(frame.data() + 12), frame.subspan(14), depth);
}

// GRE (RFC 2784/2890) and the ERSPAN mirrors it carries.
std::optional<TransportPayload> greAt(std::span<const std::uint8_t> gre, int depth) {
  if (gre.size() < 4) return std::nullopt;
  const std::uint16_t flags = read16(gre.data());
  const std::uint16_t type = read16(gre.data() + 2);
  // The checksum, key and sequence flags each add a 4-byte field after the 4-byte base header:
  // with flags 0xB000 the payload starts at 4+4+4+4 = 16.
  std::size_t offset = 4;
  if (flags & 0x8000) offset += 4;  // checksum
  if (flags & 0x2000) offset += 4;  // key
  const bool sequenced = (flags & 0x1000) != 0;
  if (sequenced) offset += 4;
  if (gre.size() < offset) return std::nullopt;
  std::span<const std::uint8_t> rest = gre.subspan(offset);
  switch (type) {
    case 0x6558:  // transparent Ethernet bridging
      return ethernetAt(rest, depth + 1);
    case 0x88BE:  // ERSPAN type II (sequenced) or type I (not)
      if (!sequenced) return ethernetAt(rest, depth + 1);
      // Type II puts an 8-byte ERSPAN header before the mirrored frame.
      if (rest.size() < 8) return std::nullopt;
      return ethernetAt(rest.subspan(8), depth + 1);
    case 0x22EB: {  // ERSPAN type III, with its optional platform subheader
      if (rest.size() < 12) return std::nullopt;
      // The low bit of byte 11 flags the 8-byte platform subheader, making 20 bytes in all.
      const std::size_t header = (rest[11] & 0x01) != 0 ? 20 : 12;
      if (rest.size() < header) return std::nullopt;
      return ethernetAt(rest.subspan(header), depth + 1);
    }
    default:
      // Any other protocol type is read as an EtherType, so IPv4 or IPv6 over GRE reaches ipAt
      // through byEtherType.
      return byEtherType(type, rest, depth + 1);
  }
}

// carried arrives with the family and addresses from the IP header; the ports, protocol and
// payload are filled in here. GRE and IP in IP discard carried and return whatever the inner
// packet yields.
std::optional<TransportPayload> transportAt(std::uint8_t protocol,
                                            std::span<const std::uint8_t> transport,
                                            TransportPayload carried, int depth) {
  switch (protocol) {
    case kProtocolUdp: {
      if (transport.size() < 8) return std::nullopt;
      carried.protocol = kProtocolUdp;
      carried.sourcePort = read16(transport.data());
      carried.destinationPort = read16(transport.data() + 2);
      const std::size_t length = read16(transport.data() + 4);
      std::size_t payloadBytes = transport.size() - 8;
      // A length below the header's is damage; one beyond what was captured
      // is a snapshot cut short, whose captured part still carries RTP's header.
      if (length >= 8 && length - 8 < payloadBytes) payloadBytes = length - 8;
      // With 208 captured bytes, a UDP length of 100 gives 92 payload bytes, while a length of
      // 1500 or 4 keeps all 200.
      carried.payload = transport.subspan(8, payloadBytes);
      if (carried.destinationPort == kVxlanPort && payloadBytes >= 8 &&
          (carried.payload[0] & 0x08) != 0) {
        if (auto inner = ethernetAt(carried.payload.subspan(8), depth + 1)) return inner;
      }
      return carried;
    }
    case kProtocolTcp: {
      if (transport.size() < 20) return std::nullopt;
      // The data offset is the high nibble of byte 12, in 32-bit words: 0x50 gives 20 bytes and
      // 0x80 gives 32.
      const std::size_t header = std::size_t{transport[12]} / 16 * 4;
      if (header < 20 || transport.size() < header) return std::nullopt;
      carried.protocol = kProtocolTcp;
      carried.sourcePort = read16(transport.data());
      carried.destinationPort = read16(transport.data() + 2);
      carried.payload = transport.subspan(header);
      return carried;
    }
    case kProtocolGre:
      return greAt(transport, depth + 1);
    case kProtocolIpv4InIp:
    case kProtocolIpv6InIp:
      // ipAt starts a fresh TransportPayload, so the inner packet's addresses replace the outer
      // ones.
      return ipAt(transport, depth + 1);
    default:
      return std::nullopt;
  }
}

std::optional<TransportPayload> ipv4At(std::span<const std::uint8_t> ip, int depth) {
  if (ip.size() < 20) return std::nullopt;
  // The IHL is the low nibble, in 32-bit words: 0x45 gives 20 bytes.
  const std::size_t headerBytes = std::size_t{ip[0] & 0x0Fu} * 4;
  if (headerBytes < 20 || ip.size() < headerBytes) return std::nullopt;
  // Fragments: only a whole datagram carries a whole packet.
  if ((read16(ip.data() + 6) & 0x3FFF) != 0) return std::nullopt;
  const std::size_t total = read16(ip.data() + 2);
  std::size_t end = ip.size();
  // The total length trims bytes past the datagram, such as Ethernet padding. A total beyond the
  // captured bytes keeps the captured part, and one below the header length is ignored.
  if (total >= headerBytes && total < end) end = total;
  TransportPayload carried;
  carried.family = AF_INET;
  std::memcpy(carried.source.data(), ip.data() + 12, 4);
  std::memcpy(carried.destination.data(), ip.data() + 16, 4);
  return transportAt(ip[9], ip.subspan(headerBytes, end - headerBytes), carried, depth);
}

std::optional<TransportPayload> ipv6At(std::span<const std::uint8_t> ip, int depth) {
  if (ip.size() < 40) return std::nullopt;
  TransportPayload carried;
  carried.family = AF_INET6;
  std::memcpy(carried.source.data(), ip.data() + 8, 16);
  std::memcpy(carried.destination.data(), ip.data() + 24, 16);
  // The next-header field is at byte 6 and the addresses at offsets 8 and 24 of the fixed 40-byte
  // header.
  std::uint8_t next = ip[6];
  std::size_t offset = 40;
  // Extension headers before the transport: hop-by-hop, routing,
  // destination options, mobility, an unfragmented fragment header and AH.
  for (int header = 0; header < 8; ++header) {
    if (ip.size() < offset + 8) break;
    if (next == 0 || next == 43 || next == 60 || next == 135) {
      // These count their length in 8-byte units beyond the first 8: a length byte of 1 means 16
      // bytes.
      const std::size_t length = (std::size_t{ip[offset + 1]} + 1) * 8;
      next = ip[offset];
      offset += length;
    } else if (next == 44) {
      // Only a whole datagram (offset 0, no more fragments) is read.
      if ((read16(ip.data() + offset + 2) & 0xFFF9) != 0) return std::nullopt;
      next = ip[offset];
      offset += 8;
    } else if (next == 51) {
      // AH counts 4-byte units minus 2: a length byte of 4 means 24 bytes.
      const std::size_t length = (std::size_t{ip[offset + 1]} + 2) * 4;
      next = ip[offset];
      offset += length;
    } else {
      break;
    }
  }
  // Extension lengths can carry offset past the captured bytes.
  if (ip.size() < offset) return std::nullopt;
  const std::size_t payloadLength = read16(ip.data() + 4);
  std::size_t end = ip.size();
  // The payload length counts from byte 40. Like IPv4's total, it trims but never extends, and it
  // is ignored when it would end before the transport header.
  if (40 + payloadLength >= offset && 40 + payloadLength < end) end = 40 + payloadLength;
  return transportAt(next, ip.subspan(offset, end - offset), carried, depth);
}

std::optional<TransportPayload> ipAt(std::span<const std::uint8_t> ip, int depth) {
  // Every IP layer passes here, tunneled or not, so this is where the depth limit holds for IP.
  if (depth > kMaxDepth || ip.empty()) return std::nullopt;
  if ((ip[0] >> 4) == 4) return ipv4At(ip, depth);
  if ((ip[0] >> 4) == 6) return ipv6At(ip, depth);
  return std::nullopt;
}

std::optional<TransportPayload> ethernet(std::span<const std::uint8_t> frame) {
  return ethernetAt(frame, 0);
}

// The cooked header is 16 bytes, with the protocol, an EtherType, at offset 14.
std::optional<TransportPayload> linuxCooked(std::span<const std::uint8_t> frame) {
  if (frame.size() < 16) return std::nullopt;
  return byEtherType(read16(frame.data() + 14), frame.subspan(16), 0);
}

// Version 2 puts the protocol first, in a 20-byte header.
std::optional<TransportPayload> linuxCooked2(std::span<const std::uint8_t> frame) {
  if (frame.size() < 20) return std::nullopt;
  return byEtherType(read16(frame.data()), frame.subspan(20), 0);
}

std::optional<TransportPayload> rawIp(std::span<const std::uint8_t> frame) {
  return ipAt(frame, 0);
}

// BSD loopback: a 4-byte address family in the capturing host's byte order
// (NULL) or network order (LOOP); the IP version says the rest.
std::optional<TransportPayload> loopback(std::span<const std::uint8_t> frame) {
  if (frame.size() < 4) return std::nullopt;
  return ipAt(frame.subspan(4), 0);
}

// PPP in HDLC-like framing or bare: its protocol field, then IP.
std::optional<TransportPayload> ppp(std::span<const std::uint8_t> frame) {
  // FF 03 are HDLC's address and control bytes; without them, the frame starts at the protocol.
  if (frame.size() >= 2 && frame[0] == 0xFF && frame[1] == 0x03) frame = frame.subspan(2);
  if (frame.size() < 2) return std::nullopt;
  const std::uint16_t protocol = read16(frame.data());
  if (protocol == 0x0021 || protocol == 0x0057) return ipAt(frame.subspan(2), 0);
  return std::nullopt;
}

constexpr int kLinkTypeIpv4 = 228;
constexpr int kLinkTypeIpv6 = 229;
constexpr int kLinkTypeSll2 = 276;

// Each decoder takes the frame from its first link-layer byte. DLT_RAW, raw IPv4 and raw IPv6
// share rawIp because the version nibble tells the packets apart.
constexpr std::array<LinkLayerRow, 10> kLinkLayers{{
    {DLT_EN10MB, "Ethernet", ethernet},
    {DLT_LINUX_SLL, "Linux cooked capture", linuxCooked},
    {kLinkTypeSll2, "Linux cooked capture v2", linuxCooked2},
    {DLT_RAW, "raw IP", rawIp},
    {kLinkTypeIpv4, "raw IPv4", rawIp},
    {kLinkTypeIpv6, "raw IPv6", rawIp},
    {DLT_NULL, "BSD loopback", loopback},
    {DLT_LOOP, "OpenBSD loopback", loopback},
    {DLT_PPP, "PPP", ppp},
    {DLT_PPP_SERIAL, "PPP in HDLC framing", ppp},
}};

}  // namespace

std::span<const LinkLayerRow> linkLayerTable() {
  return kLinkLayers;
}

// A linear search: the first row with the code wins, and nullptr means the link type is not read.
const LinkLayerRow* findLinkLayer(int code) {
  for (const LinkLayerRow& row : kLinkLayers) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// Starts at depth 0, as the link decoders do.
std::optional<TransportPayload> transportOfIp(std::span<const std::uint8_t> ip) {
  return ipAt(ip, 0);
}

}  // namespace linkwright
