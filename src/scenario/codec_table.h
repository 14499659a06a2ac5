#pragma once

#include <array>
#include <string_view>

namespace linkwright {

// Every codec carries this much voice in a packet; a call's seconds count in it.
inline constexpr double kVoiceFrameMs = 20;

// One codec the endpoint can use: its list entry and the constants a run
// takes from it. Adding a codec is adding a row.
struct CodecRow {
  std::string_view text;           // the list entry
  int id = 0;                      // the entry's value
  double ie = 0;                   // equipment impairment factor
  double bpl = 0;                  // packet-loss robustness factor
  double delayMs = 0;              // codec delay
  double frameMs = kVoiceFrameMs;  // voice carried by one packet
  double payloadBytes = 256;
};

inline constexpr std::array<CodecRow, 3> kCodecTable{{
    {"G.711noPLC", 7110, 0, 10, 20, 20, 256},
    {"G.711PLC", 7111, 0, 34, 20, 20, 256},
    {"G.729A", 7291, 11, 17, 20, 20, 256},
}};

// The row of a codec id, or nullptr when no row has it.
constexpr const CodecRow* findCodec(int id) {
  for (const CodecRow& row : kCodecTable) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace linkwright
