#include "capture/rtcp_sender_compound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace linkwright {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(RtcpSenderCompound, AReportItsNameAndItsBye) {
  RtcpSenderCompound report;
  report.ssrc = 0x4C570001;
  // 2026-01-01T00:00:05.25Z: NTP seconds 0xED003785, a quarter second's fraction.
  report.wallclockNs = 1'767'225'605'250'000'000;
  report.rtpTimestamp = 40'000;
  report.packetCount = 251;
  report.octetCount = 40'160;
  report.cname = "sender@192.0.2.10";
  const Bytes header{0x80, 200, 0, 6, 0x4C, 0x57, 0x00, 0x01, 0xED, 0x00, 0x37, 0x85, 0x40, 0,
                     0,    0,   0, 0, 0x9C, 0x40, 0,    0,    0,    251,  0,    0,    0x9C, 0xE0};
  // SDES: one chunk of SSRC, CNAME (17 bytes) and the end, a whole number of words.
  Bytes sdes{0x81, 202, 0, 6, 0x4C, 0x57, 0x00, 0x01, 1, 17};
  for (const char c : report.cname) sdes.push_back(static_cast<std::uint8_t>(c));
  sdes.push_back(0);
  Bytes expected = header;
  expected.insert(expected.end(), sdes.begin(), sdes.end());
  EXPECT_EQ(rtcpCompoundBytes(report), expected);

  report.bye = true;
  expected.insert(expected.end(), {0x81, 203, 0, 1, 0x4C, 0x57, 0x00, 0x01});
  EXPECT_EQ(rtcpCompoundBytes(report), expected);
}

}  // namespace
}  // namespace linkwright
