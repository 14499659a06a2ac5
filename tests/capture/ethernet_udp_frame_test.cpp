/*
 * Checks fillEthernetUdpHeaders on frames of several payload sizes and fill bytes. Each header
 * field is read back, and both the IPv4 and the UDP checksum are verified the way a receiver
 * would. ipv4Text is checked at its extremes and on one ordinary address.
 */
#include "capture/ethernet_udp_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace linkwright {
namespace {

// Reads the big-endian 16-bit value that starts at offset at.
std::uint32_t word(const std::vector<std::uint8_t>& f, std::size_t at) {
  return (std::uint32_t{f[at]} << 8) | f[at + 1];
}

// What a receiving host checks: the one's complement sum of the covered
// words, checksum included, is all ones.
std::uint32_t onesSum(const std::vector<std::uint8_t>& f, std::size_t from, std::size_t to,
                      std::uint32_t start = 0) {
  std::uint64_t sum = start;
  for (std::size_t i = from; i < to; i += 2) {
    // An odd last byte is taken as the high byte with a zero low byte, as the internet checksum
    // pads it.
    sum += i + 1 < to ? word(f, i) : std::uint32_t{f[i]} << 8;
  }
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum);
}

TEST(EthernetUdpFrame, HeadersAndChecksumsAReceiverTakes) {
  const UdpHost from{{2, 0, 0, 0, 0, 1}, 0xC000020A};
  const UdpHost to{{2, 0, 0, 0, 0, 2}, 0xC6336414};
  // Even and odd payloads, empty, and payloads of every byte value.
  for (const std::size_t payloadBytes : {0u, 1u, 20u, 160u, 161u, 1400u}) {
    for (const int fill : {0x00, 0x55, 0xFF}) {
      SCOPED_TRACE(std::to_string(payloadBytes) + " bytes of " + std::to_string(fill));
      std::vector<std::uint8_t> frame(kEthernetUdpHeaderBytes + payloadBytes,
                                      static_cast<std::uint8_t>(fill));
      fillEthernetUdpHeaders(frame, from, 16384, to, 5004, 0xB8, 0x1234);
      // The destination MAC comes first, then the source MAC.
      EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 12),
                (std::vector<std::uint8_t>{2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1}));
      EXPECT_EQ(word(frame, 12), 0x0800u);
      EXPECT_EQ(frame[14], 0x45);
      // 0xB8 lands in the type-of-service byte, and 0x1234 in the identification field that
      // follows the total length.
      EXPECT_EQ(frame[15], 0xB8);
      EXPECT_EQ(word(frame, 16), 28 + payloadBytes);
      EXPECT_EQ(word(frame, 18), 0x1234u);
      EXPECT_EQ(frame[23], 17);
      // Bytes 14 to 34 are the 20-byte IPv4 header, its checksum included.
      EXPECT_EQ(onesSum(frame, 14, 34), 0xFFFFu);
      EXPECT_EQ(word(frame, 34), 16384u);
      EXPECT_EQ(word(frame, 36), 5004u);
      EXPECT_EQ(word(frame, 38), 8 + payloadBytes);
      EXPECT_NE(word(frame, 40), 0u);  // 0 would say none was computed
      // The pseudo-header sum adds each address's two 16-bit halves, the protocol number 17 and
      // the UDP length; it serves as the starting value of the UDP sum.
      const std::uint32_t pseudo =
          0xC000 + 0x020A + 0xC633 + 0x6414 + 17 + static_cast<std::uint32_t>(8 + payloadBytes);
      EXPECT_EQ(onesSum(frame, 34, frame.size(), pseudo), 0xFFFFu);
    }
  }
}

TEST(EthernetUdpFrame, WritesAddressesAsText) {
  EXPECT_EQ(std::string(ipv4Text(0xC000020A).data()), "192.0.2.10");
  EXPECT_EQ(std::string(ipv4Text(0xFFFFFFFF).data()), "255.255.255.255");
  EXPECT_EQ(std::string(ipv4Text(0).data()), "0.0.0.0");
}

}  // namespace
}  // namespace linkwright
