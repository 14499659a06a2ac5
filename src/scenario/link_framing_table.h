#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "scenario/catalogue.h"

namespace linkwright {

// How a link wraps one IP packet. The bytes are those the link's rate is
// spent on for the packet; Ethernet's preamble and inter-frame gap are not
// counted (they are the usual convention of bandwidth figures, and the
// model's serialization has never counted them).
struct LinkFramingRow {
  std::string_view name;       // as reports show it
  double overheadBytes = 0;    // added to every IP packet
  double minPayloadBytes = 0;  // a shorter IP packet is padded to this
  // Cell links: the frame is cut into cells of cellPayloadBytes (the last
  // padded), each cellBytes on the wire; 0 for a frame link.
  double cellPayloadBytes = 0;
  double cellBytes = 0;

  // The bytes of one IP packet of `ipBytes` on the link.
  constexpr double linkBytes(double ipBytes) const {
    const double frame = (ipBytes < minPayloadBytes ? minPayloadBytes : ipBytes) + overheadBytes;
    if (cellPayloadBytes <= 0) return frame;
    double cells = 0;
    while (cells * cellPayloadBytes < frame) cells += 1;
    return cells * cellBytes;
  }
};

enum class LinkFraming : std::size_t { kEthernet, kPppHdlc, kAtmAal5 };

// Ethernet II: 14-byte header and 4-byte FCS, IP payload at least 46 bytes
// (IEEE 802.3). PPP in HDLC-like framing: address, control, 2-byte protocol
// and 2-byte FCS, the flags between frames not counted (RFC 1662). PPP over
// AAL5, VC-multiplexed: the 2-byte PPP protocol field and the 8-byte AAL5
// trailer, padded to 48-byte cell payloads of 53-byte cells (RFC 2364,
// ITU-T I.363.5).
inline constexpr std::array<LinkFramingRow, 3> kLinkFramingTable{{
    {"Ethernet", 18, 46, 0, 0},
    {"PPP/HDLC", 6, 0, 0, 0},
    {"PPPoA/AAL5", 10, 0, 48, 53},
}};

constexpr const LinkFramingRow& framingRow(LinkFraming framing) {
  return kLinkFramingTable[static_cast<std::size_t>(framing)];
}

// Each link type's framing, by its catalogue text: LANs (the wireless ones
// counted at their Ethernet side) and the cable modem carry Ethernet frames,
// the leased lines PPP, ADSL PPPoA over ATM.
struct LinkTypeFraming {
  std::string_view text;
  LinkFraming framing;
};

inline constexpr std::array<LinkTypeFraming, kLanTypes.size()> kLanFramings{{
    {"1000BaseX", LinkFraming::kEthernet},
    {"100BaseT Switched", LinkFraming::kEthernet},
    {"100BaseT Hub", LinkFraming::kEthernet},
    {"10BaseT Hub", LinkFraming::kEthernet},
    {"802.11g", LinkFraming::kEthernet},
    {"802.11b", LinkFraming::kEthernet},
}};

inline constexpr std::array<LinkTypeFraming, kAccessLinkTypes.size()> kAccessLinkFramings{{
    {"128k", LinkFraming::kPppHdlc},
    {"256k", LinkFraming::kPppHdlc},
    {"384k", LinkFraming::kPppHdlc},
    {"512k", LinkFraming::kPppHdlc},
    {"768k", LinkFraming::kPppHdlc},
    {"ADSL", LinkFraming::kAtmAal5},
    {"Cable Modem", LinkFraming::kEthernet},
    {"T1", LinkFraming::kPppHdlc},
    {"E1", LinkFraming::kPppHdlc},
    {"T3", LinkFraming::kPppHdlc},
    {"E3", LinkFraming::kPppHdlc},
}};

// The framing tables follow their catalogues row for row.
constexpr bool framingsFollow(Catalogue catalogue, std::span<const LinkTypeFraming> framings) {
  if (catalogue.size() != framings.size()) return false;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    if (catalogue[i].text != framings[i].text) return false;
  }
  return true;
}
static_assert(framingsFollow(kLanTypes, kLanFramings));
static_assert(framingsFollow(kAccessLinkTypes, kAccessLinkFramings));

}  // namespace linkwright
