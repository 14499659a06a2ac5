#include "capture/rtcp_sender_compound.h"

#include <algorithm>
#include <cstddef>

#include "capture/network_bytes.h"

namespace linkwright {

namespace {

constexpr std::uint8_t kVersion2 = 0x80;
constexpr std::uint8_t kSenderReport = 200;
constexpr std::uint8_t kSourceDescription = 202;
constexpr std::uint8_t kBye = 203;
constexpr std::uint8_t kCname = 1;
// NTP counts seconds from 1900, Unix from 1970.
constexpr std::int64_t kNtpEpochOffsetSeconds = 2'208'988'800;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// A packet's first word: version, count, type and length (its 32-bit words
// less one).
void putHeader(std::uint8_t* p, int count, std::uint8_t type, std::size_t bytes) {
  p[0] = static_cast<std::uint8_t>(kVersion2 | count);
  p[1] = type;
  put16(p + 2, static_cast<std::uint32_t>(bytes / 4 - 1));
}

}  // namespace

std::vector<std::uint8_t> rtcpCompoundBytes(const RtcpSenderCompound& compound) {
  constexpr std::size_t kReportBytes = 28;
  constexpr std::size_t kByeBytes = 8;
  const std::size_t nameBytes = std::min<std::size_t>(compound.cname.size(), 255);
  // One chunk: the SSRC, its CNAME item and the end of the list, padded to
  // a whole word.
  const std::size_t sdesBytes = (4 + 4 + 2 + nameBytes + 1 + 3) / 4 * 4;
  std::vector<std::uint8_t> out(kReportBytes + sdesBytes + (compound.bye ? kByeBytes : 0), 0);

  std::uint8_t* p = out.data();
  putHeader(p, 0, kSenderReport, kReportBytes);
  put32(p + 4, compound.ssrc);
  const std::int64_t seconds = compound.wallclockNs / kNsPerSecond;
  const std::int64_t ns = compound.wallclockNs % kNsPerSecond;
  // The era wraps in 2036, as NTP's does.
  put32(p + 8, static_cast<std::uint32_t>(seconds + kNtpEpochOffsetSeconds));
  // The nearest 2^-32 s; a carry into the seconds cannot happen below 1 s.
  put32(p + 12, static_cast<std::uint32_t>(
                    ((static_cast<std::uint64_t>(ns) << 32) + kNsPerSecond / 2) / kNsPerSecond));
  put32(p + 16, compound.rtpTimestamp);
  put32(p + 20, compound.packetCount);
  put32(p + 24, compound.octetCount);

  p += kReportBytes;
  putHeader(p, 1, kSourceDescription, sdesBytes);
  put32(p + 4, compound.ssrc);
  p[8] = kCname;
  p[9] = static_cast<std::uint8_t>(nameBytes);
  std::copy_n(compound.cname.begin(), nameBytes, p + 10);

  if (compound.bye) {
    p += sdesBytes;
    putHeader(p, 1, kBye, kByeBytes);
    put32(p + 4, compound.ssrc);
  }
  return out;
}

}  // namespace linkwright
