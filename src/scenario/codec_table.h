#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace linkwright {

// The classic packet interval, for what has no run to ask (a run's own is
// RunParameters::packetInterval).
inline constexpr double kVoiceFrameMs = 20;

// One codec the endpoint can use: its list entry, the constants a run takes
// from it, and how it travels in RTP. Adding a codec is adding a row: the
// window, `--set`, the help, captures written and captures rated read it.
struct CodecRow {
  std::string_view text;           // the list entry
  int id = 0;                      // the entry's value
  double ie = 0;                   // equipment impairment factor
  double bpl = 0;                  // packet-loss robustness factor
  double delayMs = 0;              // codec delay, with packetisation at frameMs
  // The voice one packet carries, the run's packet interval: a run at
  // another interval moves the delay by the difference.
  double frameMs = kVoiceFrameMs;
  double payloadBytes = 256;       // the model's voice packet on every link
  // The standard rating's constants for the codec, from ITU-T G.113
  // Appendix I; the model keeps its own ie and bpl above.
  double g113Ie = 0;
  double g113Bpl = 0;
  // RTP: the payload type written, the encoding names as SDP writes them
  // (space-separated; the first is written, every one is rated as this
  // codec) and the RTP clock.
  int payloadType = 0;
  std::string_view encodings;
  int rtpClockHz = 8000;
  // The coder's own frame and lookahead, and its payload bytes a ms of voice
  // (a packet's payload on the wire is payloadBytesPerMs * frameMs).
  double codecFrameMs = 0;
  double lookaheadMs = 0;
  double payloadBytesPerMs = 0;
  // The row a capture of these encodings is rated with when no codec is
  // named (one row per encoding).
  bool ratesEncoding = false;

  // The encoding a capture names: the first of `encodings`.
  constexpr std::string_view encoding() const { return encodings.substr(0, encodings.find(' ')); }
  // Whether `name` is one of this codec's encodings, letters compared as SDP
  // does (without case).
  constexpr bool hasEncoding(std::string_view name) const {
    std::string_view rest = encodings;
    while (!rest.empty()) {
      const std::size_t end = rest.find(' ');
      const std::string_view one = rest.substr(0, end);
      if (one.size() == name.size()) {
        bool same = true;
        for (std::size_t i = 0; i < one.size() && same; ++i) {
          const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
          same = lower(one[i]) == lower(name[i]);
        }
        if (same) return true;
      }
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return false;
  }
  // The RTP payload of one packet in bytes.
  constexpr double wirePayloadBytes() const { return payloadBytesPerMs * frameMs; }
  // The RTP payload of a packet of `intervalMs`: whole coder frames, as many
  // as the interval holds.
  double payloadBytesAt(double intervalMs) const {
    const double frames = std::ceil(intervalMs / codecFrameMs - 1e-9);
    return frames * codecFrameMs * payloadBytesPerMs;
  }
};

// Payload types and encodings from RFC 3551; frames, lookahead and rates from
// ITU-T G.711 (sample by sample, 64 kbit/s) and G.729 (10 ms frames, 5 ms
// lookahead, 8 kbit/s).
inline constexpr std::array<CodecRow, 3> kCodecTable{{
    {"G.711noPLC", 7110, 0, 10, 20, 20, 256, 0, 4.3, 0, "PCMU PCMA", 8000, 0.125, 0, 8, false},
    {"G.711PLC", 7111, 0, 34, 20, 20, 256, 0, 25.1, 0, "PCMU PCMA", 8000, 0.125, 0, 8, true},
    {"G.729A", 7291, 11, 17, 20, 20, 256, 11, 19.0, 18, "G729", 8000, 10, 5, 1, true},
}};

// The row of a codec id, or nullptr when no row has it.
constexpr const CodecRow* findCodec(int id) {
  for (const CodecRow& row : kCodecTable) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The row that rates an encoding when no codec is named, or nullptr when no
// row has constants for it.
constexpr const CodecRow* findCodecRating(std::string_view encoding) {
  for (const CodecRow& row : kCodecTable) {
    if (row.ratesEncoding && row.hasEncoding(encoding)) return &row;
  }
  return nullptr;
}

// Whether two codecs share an encoding, so one may rate the other's capture
// (G.711 with or without concealment).
constexpr bool shareEncoding(const CodecRow& a, const CodecRow& b) {
  return b.hasEncoding(a.encoding());
}

}  // namespace linkwright
