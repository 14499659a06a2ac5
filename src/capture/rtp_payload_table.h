#pragma once

#include <array>
#include <string_view>

namespace linkwright {

enum class RtpMedia { kAudio, kVideo, kAudioVideo };

// A static RTP payload type: the encoding as SDP names it and its RTP clock.
struct RtpPayloadRow {
  int payloadType = 0;
  std::string_view encoding;
  int clockHz = 0;
  RtpMedia media = RtpMedia::kAudio;
};

// The static payload types of RFC 3551 (tables 4 and 5). Dynamic types
// (96-127) are named only by SDP or by the user.
inline constexpr std::array<RtpPayloadRow, 24> kStaticRtpPayloadTypes{{
    {0, "PCMU", 8000, RtpMedia::kAudio},
    {3, "GSM", 8000, RtpMedia::kAudio},
    {4, "G723", 8000, RtpMedia::kAudio},
    {5, "DVI4", 8000, RtpMedia::kAudio},
    {6, "DVI4", 16000, RtpMedia::kAudio},
    {7, "LPC", 8000, RtpMedia::kAudio},
    {8, "PCMA", 8000, RtpMedia::kAudio},
    // G.722 samples at 16 kHz but keeps an 8 kHz RTP clock (RFC 3551 4.5.2).
    {9, "G722", 8000, RtpMedia::kAudio},
    {10, "L16", 44100, RtpMedia::kAudio},
    {11, "L16", 44100, RtpMedia::kAudio},
    {12, "QCELP", 8000, RtpMedia::kAudio},
    {13, "CN", 8000, RtpMedia::kAudio},
    {14, "MPA", 90000, RtpMedia::kAudio},
    {15, "G728", 8000, RtpMedia::kAudio},
    {16, "DVI4", 11025, RtpMedia::kAudio},
    {17, "DVI4", 22050, RtpMedia::kAudio},
    {18, "G729", 8000, RtpMedia::kAudio},
    {25, "CelB", 90000, RtpMedia::kVideo},
    {26, "JPEG", 90000, RtpMedia::kVideo},
    {28, "nv", 90000, RtpMedia::kVideo},
    {31, "H261", 90000, RtpMedia::kVideo},
    {32, "MPV", 90000, RtpMedia::kVideo},
    {33, "MP2T", 90000, RtpMedia::kAudioVideo},
    {34, "H263", 90000, RtpMedia::kVideo},
}};

// The static row of a payload type, or nullptr (dynamic or unassigned).
constexpr const RtpPayloadRow* findStaticPayloadType(int payloadType) {
  for (const RtpPayloadRow& row : kStaticRtpPayloadTypes) {
    if (row.payloadType == payloadType) return &row;
  }
  return nullptr;
}

}  // namespace linkwright
