#pragma once

#include <array>
#include <string_view>

namespace linkwright {

// What goes in front of a voice payload above the link: IP, UDP and RTP as
// they are (20 + 8 + 12 bytes), compressed hop by hop by cRTP with the UDP
// checksum kept (RFC 2508: 2 bytes, 4 with the checksum), or as they are
// with SRTP's 80-bit authentication tag after the payload (RFC 3711).
struct VoiceHeaderRow {
  std::string_view text;  // the list entry
  int id = 0;             // the entry's value
  double bytes = 0;       // header and trailer bytes a packet carries
};

inline constexpr std::array<VoiceHeaderRow, 3> kVoiceHeaderTable{{
    {"IP/UDP/RTP", 40, 40},
    {"cRTP", 4, 4},
    {"SRTP", 50, 50},
}};

}  // namespace linkwright
