/*
 * Builds pcapng captures byte by byte with the Blocks helper, in either byte order, and reads them
 * back with PcapngReader over an in-memory FILE. readAll calls next() until it returns false, then
 * asks damage() why reading ended. Each test checks the link type, the arrival time in nanoseconds
 * and the bytes of every packet returned, plus the damage text if there is one. The cases cover
 * several interfaces and timestamp resolutions, blocks that carry no packet, and a second section.
 * A set of malformed streams must each stop reading after the packets that come before the fault.
 */
#include "capture/pcapng_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace linkwright {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Blocks in one byte order, as a capturing host writes them.
class Blocks {
 public:
  // bigEndian sets the order of every 16- and 32-bit field this builder writes; blocks pile up in
  // bytes_ in call order, so chained calls lay out a capture from front to back.
  explicit Blocks(bool bigEndian) : bigEndian_(bigEndian) {}

  Blocks& section() {
    Bytes body;
    // The byte-order magic, version 1.0, and then a section length whose two 32-bit halves are all
    // ones, which pcapng reads as a length not given.
    put32(body, 0x1A2B3C4D), put16(body, 1), put16(body, 0), put32(body, 0xFFFFFFFF),
        put32(body, 0xFFFFFFFF);
    return block(0x0A0D0D0A, body);
  }
  // resolution: the if_tsresol byte, or -1 for none (microseconds).
  Blocks& interface(int linkType, int resolution = -1, std::uint32_t snapLength = 65535) {
    Bytes body;
    // The link type and two reserved bytes come first, then the snap length; each option after
    // them is a code, a length and a value padded to four bytes.
    put16(body, static_cast<std::uint32_t>(linkType)), put16(body, 0), put32(body, snapLength);
    // Option code 2 with a 3-byte value; the fourth byte is padding.
    put16(body, 2), put16(body, 3), body.insert(body.end(), {'e', 't', 'h', 0});  // if_name
    if (resolution >= 0) {
      // Option code 9, one byte long, padded with three zeros; 3 means 10^-3 s a tick, and a byte
      // with its top bit set, as 0x8A later, counts powers of two instead.
      put16(body, 9), put16(body, 1),
          body.insert(body.end(), {static_cast<std::uint8_t>(resolution), 0, 0, 0});
    }
    // The end-of-options marker closes the list.
    put16(body, 0), put16(body, 0);
    return block(1, body);
  }
  Blocks& enhanced(std::uint32_t interfaceId, std::uint64_t ticks, const Bytes& data) {
    Bytes body;
    // The 64-bit tick count goes high word first in either byte order, and each word is written in
    // the chosen order.
    put32(body, interfaceId), put32(body, static_cast<std::uint32_t>(ticks >> 32)),
        put32(body, static_cast<std::uint32_t>(ticks));
    // The captured and original lengths are both the data's size, so no packet here is cut short.
    put32(body, static_cast<std::uint32_t>(data.size())),
        put32(body, static_cast<std::uint32_t>(data.size()));
    return block(6, withData(body, data));
  }
  Blocks& obsolete(std::uint16_t interfaceId, std::uint64_t ticks, const Bytes& data) {
    Bytes body;
    // The obsolete packet block has a 16-bit interface id and a 16-bit drop count where the
    // enhanced block has a 32-bit id.
    put16(body, interfaceId), put16(body, 0), put32(body, static_cast<std::uint32_t>(ticks >> 32)),
        put32(body, static_cast<std::uint32_t>(ticks));
    put32(body, static_cast<std::uint32_t>(data.size())),
        put32(body, static_cast<std::uint32_t>(data.size()));
    return block(2, withData(body, data));
  }
  Blocks& simple(const Bytes& data, std::uint32_t originalBytes) {
    Bytes body;
    // Only the original length comes before the data; the test below expects the packet on
    // interface 0's link type with an arrival of 0.
    put32(body, originalBytes);
    return block(3, withData(body, data));
  }
  Blocks& block(std::uint32_t type, const Bytes& body) {
    // Type, length and trailing length take 12 bytes. An enhanced block with kFrameB has a 28-byte
    // body and so a length of 40 in both places, which the damage cases count from.
    const auto length = static_cast<std::uint32_t>(12 + body.size());
    put32(bytes_, type), put32(bytes_, length);
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    put32(bytes_, length);
    return *this;
  }
  // Returned by reference so a test can edit the bytes or append another builder's output.
  Bytes& bytes() { return bytes_; }

 private:
  static Bytes withData(Bytes body, const Bytes& data) {
    body.insert(body.end(), data.begin(), data.end());
    // Pads with zeros to a multiple of four: 20 header bytes plus kFrameA's 5 make 25, which
    // rounds to 28.
    body.resize((body.size() + 3) / 4 * 4, 0);
    return body;
  }
  void put16(Bytes& b, std::uint32_t v) const {
    const std::uint8_t high = static_cast<std::uint8_t>(v >> 8), low = static_cast<std::uint8_t>(v);
    b.insert(b.end(), bigEndian_ ? std::initializer_list<std::uint8_t>{high, low}
                                 : std::initializer_list<std::uint8_t>{low, high});
  }
  void put32(Bytes& b, std::uint32_t v) const {
    // Big endian writes the high half first and little endian the low half first; put16 then
    // orders the bytes inside each half.
    put16(b, bigEndian_ ? v >> 16 : v & 0xFFFF);
    put16(b, bigEndian_ ? v & 0xFFFF : v >> 16);
  }

  bool bigEndian_;
  Bytes bytes_;
};

// One entry per packet in each of the three vectors, in reading order, and the damage text if
// reading stopped early.
struct Read {
  std::vector<int> linkTypes;
  std::vector<std::int64_t> arrivalsNs;
  std::vector<Bytes> packets;
  std::optional<std::string> damage;
};

Read readAll(Bytes bytes) {
  // fmemopen reads straight from the vector, which this function holds by value so that it
  // outlives the file.
  std::FILE* file = ::fmemopen(bytes.data(), bytes.size(), "rb");
  EXPECT_NE(file, nullptr);
  Read read;
  {
    PcapngReader reader(file);
    PcapngPacket packet;
    while (reader.next(packet)) {
      // The fields are copied out at once because the same packet object is passed to every
      // next().
      read.linkTypes.push_back(packet.interface->linkType);
      read.arrivalsNs.push_back(packet.arrivalNs);
      read.packets.emplace_back(packet.bytes.begin(), packet.bytes.end());
    }
    read.damage = reader.damage();
  }
  std::fclose(file);
  return read;
}

const Bytes kFrameA{1, 2, 3, 4, 5};
const Bytes kFrameB{6, 7, 8, 9, 10, 11, 12, 13};

class PcapngByteOrder : public ::testing::TestWithParam<bool> {};

// Two interfaces of different link types and resolutions, their packets
// interleaved, and blocks that are no packets between them.
TEST_P(PcapngByteOrder, ReadsEachInterfaceWithItsOwnLinkTypeAndClock) {
  Blocks blocks(GetParam());
  blocks.section().interface(1).interface(101, 9);
  // Interface 0 has no resolution option, so its ticks are microseconds: 1'700'000'000'000'001
  // becomes ...001'000 ns. Interface 1's resolution of 9 keeps its ticks as nanoseconds.
  blocks.enhanced(0, 1'700'000'000'000'001, kFrameA);
  // The statistics and custom blocks must be skipped without yielding a packet or damage.
  blocks.block(5, Bytes(24, 0));                // interface statistics
  blocks.block(0x40000BAD, Bytes{1, 2, 3, 4});  // custom
  blocks.enhanced(1, 1'700'000'000'000'000'123, kFrameB);
  blocks.obsolete(0, 1'700'000'000'000'002, kFrameB);
  // kFrameA's 5 bytes are padded to 8 in the block, but the expected packet is only the 5 bytes
  // that the original length names.
  blocks.simple(kFrameA, 5);  // whole: its padding is no part of it
  const Read read = readAll(blocks.bytes());
  EXPECT_FALSE(read.damage) << *read.damage;
  EXPECT_EQ(read.linkTypes, (std::vector<int>{1, 101, 1, 1}));
  EXPECT_EQ(read.arrivalsNs,
            (std::vector<std::int64_t>{1'700'000'000'000'001'000, 1'700'000'000'000'000'123,
                                       1'700'000'000'000'002'000, 0}));
  EXPECT_EQ(read.packets, (std::vector<Bytes>{kFrameA, kFrameB, kFrameB, kFrameA}));
}

INSTANTIATE_TEST_SUITE_P(Reader, PcapngByteOrder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& order) {
                           return std::string(order.param ? "BigEndian" : "LittleEndian");
                         });

TEST(PcapngReader, TakesEachResolutionAndSectionAsItsOwn) {
  Blocks blocks(false);
  // 10^-3 and 2^-10 ticks; then a new section in the other byte order whose
  // interface 0 is raw IP.
  blocks.section().interface(1, 3).interface(113, 0x8A);
  // Interface 0 ticks in milliseconds, so 1'500 is 1.5 s. Interface 1 ticks in 1/1024 s, so 1536
  // ticks are also 1.5 s, and both packets read 1'500'000'000 ns.
  blocks.enhanced(0, 1'500, kFrameA).enhanced(1, 1024 + 512, kFrameA);
  Blocks other(true);
  // The new section's interface 0 is link type 101 with microsecond ticks, so the third packet
  // reads 101 and 7'000 ns, not the values of the first section's interface 0.
  other.section().interface(101).enhanced(0, 7, kFrameB);
  blocks.bytes().insert(blocks.bytes().end(), other.bytes().begin(), other.bytes().end());
  const Read read = readAll(blocks.bytes());
  EXPECT_FALSE(read.damage) << *read.damage;
  EXPECT_EQ(read.linkTypes, (std::vector<int>{1, 113, 101}));
  EXPECT_EQ(read.arrivalsNs, (std::vector<std::int64_t>{1'500'000'000, 1'500'000'000, 7'000}));
}

TEST(PcapngReader, StopsAtDamageWithThePacketsBeforeIt) {
  const auto twoPackets = [] {
    Blocks blocks(false);
    // Both enhanced blocks are 40 bytes: 12 of framing, 20 of fields and a frame padded to 8.
    // Every offset below counts back from the end of the last one.
    blocks.section().interface(1).enhanced(0, 1, kFrameA).enhanced(0, 2, kFrameB);
    return blocks.bytes();
  };
  struct Case {
    const char* name;
    std::function<Bytes()> bytes;
    std::size_t packets;
    std::string damage;
  };
  const std::vector<Case> cases{
      {"cut inside the last block",
       [&] {
         Bytes b = twoPackets();
         // This leaves 34 of the last block's 40 bytes: its header is whole, but its body and
         // trailing length are not.
         b.resize(b.size() - 6);
         return b;
       },
       1, "truncated pcapng block"},
      {"cut inside a block header",
       [&] {
         Bytes b = twoPackets();
         // This leaves only 6 bytes of the last block, fewer than its 8-byte type and length.
         b.resize(b.size() - 40 + 6);
         return b;
       },
       1, "truncated pcapng block header"},
      {"unknown interface",
       [] {
         Blocks blocks(false);
         blocks.section().interface(1).enhanced(0, 1, kFrameA).enhanced(2, 2, kFrameA);
         return blocks.bytes();
       },
       1, "a pcapng packet on interface 2 of 1"},
      {"packet longer than its block",
       [&] {
         Bytes b = twoPackets();
         // The 8 header bytes, 4 of interface id and 8 of ticks put the captured length at offset
         // 20; its low byte, 200, claims more than the 40-byte block holds.
         b[b.size() - 40 + 20] = 200;  // the last packet's captured length
         return b;
       },
       1, "a pcapng packet of 200 bytes in a block of 40"},
      {"lengths that differ",
       [&] {
         Bytes b = twoPackets();
         // The trailing length's low byte becomes 44, against the 40 at the block's start.
         b[b.size() - 4] = 44;
         return b;
       },
       1, "a pcapng block whose lengths differ"},
      {"block length not a multiple of four",
       [&] {
         Bytes b = twoPackets();
         // The leading length's low byte, 40, becomes 41.
         b[b.size() - 40 + 4] = 41;
         return b;
       },
       1, "a pcapng block of 41 bytes"},
      {"no byte-order mark",
       [] {
         Blocks blocks(false);
         Bytes b = blocks.section().bytes();
         // Offset 8 is the first byte of the byte-order magic, just after the section block's type
         // and length.
         b[8] = 0;
         return b;
       },
       0, "a pcapng section header with no byte-order mark"},
      {"a resolution beyond reach",
       [] {
         Blocks blocks(false);
         // A resolution byte of 25 asks for 10^-25 s ticks, and reading stops at that interface,
         // before its packet.
         return blocks.section().interface(1, 25).enhanced(0, 1, kFrameA).bytes();
       },
       0, "a pcapng interface with a timestamp resolution of 10^-25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = readAll(c.bytes());
    EXPECT_EQ(read.packets.size(), c.packets);
    // A clean read counts as "none", so each case compares one string.
    EXPECT_EQ(read.damage.value_or("none"), c.damage);
  }
}

}  // namespace
}  // namespace linkwright
