/*
 * Tests readCapture on captures built with the fixture helpers: one RTP stream under six
 * link-layer framings, a hand-assembled pcapng file, a mix of RTP with RTP-like UDP and RTCP, a
 * file cut short, and inputs it must refuse. It checks stream identity, each packet's arrival
 * time, sequence and timestamp, the packet and UDP totals, and the truncation flag. It also checks
 * CaptureReadOptions, which can force a port to be read as RTP or cap the packets held, and the
 * thousands grouping done by groupedCount.
 */
#include "capture/capture_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/capture_fixture.h"

namespace linkwright {
namespace {

namespace fs = std::filesystem;
using testing::FixtureFrame;
using testing::FixtureLink;
using testing::FixturePacket;

// The reader- prefix keeps these files apart from other tests' files in the shared temporary
// directory.
fs::path fixturePath(const std::string& name) {
  return fs::path(::testing::TempDir()) / ("reader-" + name);
}

// Pairs each packet's arrival time with its RTP frame in the given framing, keeping the packets'
// order.
std::vector<FixtureFrame> framesOf(const std::vector<FixturePacket>& packets, FixtureLink link) {
  std::vector<FixtureFrame> frames;
  for (const FixturePacket& packet : packets) {
    frames.push_back({packet.arrivalNs, testing::rtpFrame(packet, link)});
  }
  return frames;
}

struct LinkCase {
  const char* name;
  FixtureLink link;
  const char* source;
  const char* destination;
};

// Parameterized over link types; every case carries the same packets, so only the framing and the
// addresses differ.
class CaptureLinkTypes : public ::testing::TestWithParam<LinkCase> {};

TEST_P(CaptureLinkTypes, FindTheStreamAndItsArrivals) {
  const LinkCase& c = GetParam();
  const auto packets = testing::steadyStream(30, 65530);
  const fs::path path = fixturePath(c.name);
  testing::writeFixtureCapture(path.string(), c.link, framesOf(packets, c.link));

  const CaptureContents contents = readCapture(path.string());
  EXPECT_EQ(contents.packets, 30);
  EXPECT_EQ(contents.udpPackets, 30);
  // The file is whole, so no record is cut short and truncation stays false.
  EXPECT_FALSE(contents.truncation);
  ASSERT_EQ(contents.streams.size(), 1u);
  const CaptureStream& stream = contents.streams[0];
  // Ports 7000 and 7002, the SSRC and payload type 0 come from the fixture's packets; only the
  // addresses depend on the framing.
  EXPECT_EQ(stream.id, (CaptureStreamId{c.source, 7000, c.destination, 7002, 0x11223344, 0}));
  ASSERT_EQ(stream.arrivals.size(), 30u);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    EXPECT_EQ(stream.arrivals[i].arrivalNs, packets[i].arrivalNs);
    EXPECT_EQ(stream.arrivals[i].sequence, packets[i].sequence);
    EXPECT_EQ(stream.arrivals[i].rtpTimestamp, packets[i].rtpTimestamp);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, CaptureLinkTypes,
    ::testing::Values(
        LinkCase{"Ethernet", FixtureLink::kEthernet, "192.0.2.1", "198.51.100.2"},
        LinkCase{"Vlan", FixtureLink::kEthernetVlan, "192.0.2.1", "198.51.100.2"},
        LinkCase{"LinuxCooked", FixtureLink::kLinuxCooked, "192.0.2.1", "198.51.100.2"},
        LinkCase{"LinuxCooked2", FixtureLink::kLinuxCooked2, "192.0.2.1", "198.51.100.2"},
        LinkCase{"RawIpv4", FixtureLink::kRawIpv4, "192.0.2.1", "198.51.100.2"},
        LinkCase{"RawIpv6", FixtureLink::kRawIpv6, "2001:db8::1", "2001:db8::2"}),
    [](const ::testing::TestParamInfo<LinkCase>& linkInfo) {
      return std::string(linkInfo.param.name);
    });

// A pcapng file: section header, one Ethernet interface in nanoseconds, and
// one enhanced packet block a frame.
std::string pcapngOf(const std::vector<FixtureFrame>& frames) {
  // Fields are appended in host byte order, and the byte-order magic in the section header lets a
  // reader tell which order that was.
  std::string out;
  const auto u32 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&out](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  // Every block repeats its total length at its end: 28 for this section header and 32 for the
  // interface block that follows.
  u32(0x0A0D0D0A), u32(28), u32(0x1A2B3C4D), u16(1), u16(0), u32(0xFFFFFFFF), u32(0xFFFFFFFF),
      u32(28);
  // if_tsresol 9: nanoseconds.
  u32(1), u32(32), u16(1), u16(0), u32(65535), u16(9), u16(1), u32(9), u16(0), u16(0), u32(32);
  for (const FixtureFrame& frame : frames) {
    // Frame data is padded to a multiple of 4 bytes, so a 61-byte frame takes 64.
    const auto padded = static_cast<std::uint32_t>((frame.bytes.size() + 3) / 4 * 4);
    const auto ns = static_cast<std::uint64_t>(frame.arrivalNs);
    // An enhanced packet block has 32 bytes of fields and trailer around the padded data:
    // interface 0, the 64-bit nanosecond time as high then low word, and equal captured and
    // original lengths.
    u32(6), u32(32 + padded), u32(0), u32(static_cast<std::uint32_t>(ns >> 32)),
        u32(static_cast<std::uint32_t>(ns)), u32(static_cast<std::uint32_t>(frame.bytes.size())),
        u32(static_cast<std::uint32_t>(frame.bytes.size()));
    out.append(reinterpret_cast<const char*>(frame.bytes.data()), frame.bytes.size());
    out.append(padded - frame.bytes.size(), '\0');
    u32(32 + padded);
  }
  return out;
}

TEST(CaptureReader, ReadsPcapng) {
  const auto packets = testing::steadyStream(5);
  const fs::path path = fixturePath("stream.pcapng");
  std::ofstream(path, std::ios::binary) << pcapngOf(framesOf(packets, FixtureLink::kEthernet));
  const CaptureContents contents = readCapture(path.string());
  ASSERT_EQ(contents.streams.size(), 1u);
  ASSERT_EQ(contents.streams[0].arrivals.size(), 5u);
  // The last packet's nanosecond time must come through exactly.
  EXPECT_EQ(contents.streams[0].arrivals[4].arrivalNs, packets[4].arrivalNs);
}

TEST(CaptureReader, TellsStreamsFromOtherUdpAndRtcp) {
  std::vector<FixturePacket> packets = testing::steadyStream(20);
  std::vector<FixtureFrame> frames;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    FixturePacket other = packets[i];
    other.ssrc = 0x55667788;
    other.payloadType = 18;
    // Tripling the sequence leaves a gap of two between received packets, so this second stream
    // has losses but is still RTP.
    other.sequence = static_cast<std::uint16_t>(other.sequence * 3);  // lost every other two
    frames.push_back({packets[i].arrivalNs, testing::rtpFrame(packets[i], FixtureLink::kEthernet)});
    frames.push_back({packets[i].arrivalNs + 1, testing::rtpFrame(other, FixtureLink::kEthernet)});
    // A flow whose first bytes read as RTP version 2 but whose "sequence
    // numbers" jump about, and an RTCP sender report.
    const auto n = static_cast<std::uint8_t>(i);
    // This flow, from port 53 to 5353, starts with a version-2 byte, but its high sequence byte
    // moves by 97 per packet, so it must not be taken as a stream.
    frames.push_back(
        {packets[i].arrivalNs + 2,
         testing::udpFrame(
             53, 5353, {0x80, 0, static_cast<std::uint8_t>(n * 97), n, 0, 0, 0, 0, 1, 2, 3, 4})});
    frames.push_back(
        {packets[i].arrivalNs + 3,
         testing::udpFrame(7001, 7003, {0x80, 200, 0, 6, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0})});
  }
  const fs::path path = fixturePath("mixed.pcap");
  testing::writeFixtureCapture(path.string(), FixtureLink::kEthernet, frames);

  const CaptureContents contents = readCapture(path.string());
  // Four datagrams per iteration over 20 packets give 80.
  EXPECT_EQ(contents.udpPackets, 80);
  ASSERT_EQ(contents.streams.size(), 2u);
  EXPECT_EQ(contents.streams[0].id.ssrc, 0x11223344u);
  EXPECT_EQ(contents.streams[1].id.ssrc, 0x55667788u);
  EXPECT_EQ(contents.streams[1].id.payloadType, 18);

  // By port, every datagram to or from it is RTP, one packet or many.
  CaptureReadOptions byPort;
  byPort.rtpPort = 5353;
  // With port 5353 forced, only the 53 to 5353 flow is reported, and the real RTP on ports 7000
  // and 7002 is left out.
  const CaptureContents forced = readCapture(path.string(), byPort);
  ASSERT_EQ(forced.streams.size(), 1u);
  EXPECT_EQ(forced.streams[0].id.sourcePort, 53);
}

TEST(CaptureReader, KeepsThePacketsBeforeACut) {
  const fs::path whole = fixturePath("whole.pcap");
  testing::writeFixtureCapture(whole.string(), FixtureLink::kEthernet,
                               framesOf(testing::steadyStream(10), FixtureLink::kEthernet));
  std::ifstream in(whole, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path cut = fixturePath("cut.pcap");
  // Dropping the last 30 bytes cuts into the tenth record, so nine whole packets remain and
  // truncation is set.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 30);

  const CaptureContents contents = readCapture(cut.string());
  ASSERT_TRUE(contents.truncation);
  EXPECT_EQ(contents.packets, 9);
  ASSERT_EQ(contents.streams.size(), 1u);
  EXPECT_EQ(contents.streams[0].arrivals.size(), 9u);
}

TEST(CaptureReader, RefusesWhatItCannotRate) {
  const fs::path text = fixturePath("notes.txt");
  std::ofstream(text) << "not a capture at all\n";
  try {
    readCapture(text.string());
    FAIL() << "read a text file";
  } catch (const CaptureError& error) {
    // rfind at position 0 checks only that the message starts with this text; the detail after the
    // colon is not compared.
    EXPECT_EQ(std::string(error.what())
                  .rfind(text.string() + " is not a packet capture (pcap or pcapng): ", 0),
              0u)
        << error.what();
  }

  const fs::path big = fixturePath("big.pcap");
  testing::writeFixtureCapture(big.string(), FixtureLink::kEthernet,
                               framesOf(testing::steadyStream(20), FixtureLink::kEthernet));
  CaptureReadOptions small;
  // A limit of 10 makes the 20-packet stream throw instead of returning part of it.
  small.maximumPackets = 10;
  try {
    readCapture(big.string(), small);
    FAIL() << "kept more packets than allowed";
  } catch (const CaptureError& error) {
    EXPECT_EQ(std::string(error.what()),
              big.string() + ": more than 10 RTP packets, more than can be rated in memory");
  }

  try {
    readCapture((fs::path(::testing::TempDir()) / "no-such.pcap").string());
    FAIL() << "read a missing file";
  } catch (const CaptureError& error) {
    // The message carries the system's error text for a missing file.
    EXPECT_NE(std::string(error.what()).find("cannot be opened: No such file or directory"),
              std::string::npos);
  }
}

TEST(CaptureReader, GroupsCountsByThousands) {
  // Digits are grouped in threes from the right, and numbers below 1000 get no comma.
  EXPECT_EQ(groupedCount(0), "0");
  EXPECT_EQ(groupedCount(999), "999");
  EXPECT_EQ(groupedCount(1234), "1,234");
  EXPECT_EQ(groupedCount(1234567), "1,234,567");
}

}  // namespace
}  // namespace linkwright
