/*
 * Reads a pcapng file block by block and hands out its packets with their interface and arrival
 * time in nanoseconds. next() loops over blocks. A section header sets the byte order and clears
 * the interface list, interface blocks add to that list, packet blocks are checked and returned,
 * and other blocks are skipped. The current block lives in block_, which each read resizes, and
 * packet.interface points into interfaces_, so both hold only until the next call. The first
 * failure is recorded through stop(), and every later next() returns false.
 */
#include "capture/pcapng_reader.h"

#include <cstring>

namespace linkwright {

namespace {

constexpr std::uint32_t kSectionHeaderBlock = 0x0A0D0D0A;
constexpr std::uint32_t kInterfaceBlock = 1;
constexpr std::uint32_t kObsoletePacketBlock = 2;
constexpr std::uint32_t kSimplePacketBlock = 3;
constexpr std::uint32_t kEnhancedPacketBlock = 6;
constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;
constexpr std::uint16_t kOptionTimestampResolution = 9;
constexpr std::uint16_t kOptionTimestampOffset = 14;
// No packet needs more; a length beyond it is damage, not a block to allocate.
constexpr std::uint32_t kMaxBlockBytes = 16 * 1024 * 1024;
constexpr std::uint64_t kNsPerSecond = 1'000'000'000;

std::uint32_t little32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

std::uint32_t big32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
std::size_t padded(std::size_t bytes) {
  return (bytes + 3) & ~std::size_t{3};
}

}  // namespace

PcapngReader::PcapngReader(std::FILE* file) : file_(file) {}

bool PcapngReader::startsPcapng(std::span<const std::uint8_t> firstBytes) {
  return firstBytes.size() >= 4 && little32(firstBytes.data()) == kSectionHeaderBlock;
}

// Fewer bytes than asked is kShort and none at all is kEnd, which tells a cut block from a clean
// end of file.
PcapngReader::Read PcapngReader::readExactly(std::uint8_t* into, std::size_t bytes) {
  const std::size_t got = std::fread(into, 1, bytes, file_);
  if (got == bytes) return Read::kWhole;
  return got == 0 ? Read::kEnd : Read::kShort;
}

std::uint32_t PcapngReader::value32(const std::uint8_t* p) const {
  return bigEndian_ ? big32(p) : little32(p);
}

std::uint16_t PcapngReader::value16(const std::uint8_t* p) const {
  return static_cast<std::uint16_t>(bigEndian_ ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8));
}

// Records why reading stopped and returns false so callers can write return stop(...). next()
// checks damage_ first, so the stop sticks.
bool PcapngReader::stop(std::string why) {
  damage_ = std::move(why);
  return false;
}

bool PcapngReader::readSectionHeader() {
  // Runs after next() has read the 4-byte type; head takes the block length and the byte-order
  // magic.
  std::uint8_t head[8];
  if (readExactly(head, sizeof head) != Read::kWhole)
    return stop("truncated pcapng section header");
  // This magic decides how every later length and field of the section is read.
  if (little32(head + 4) == kByteOrderMagic) {
    bigEndian_ = false;
  } else if (big32(head + 4) == kByteOrderMagic) {
    bigEndian_ = true;
  } else {
    return stop("a pcapng section header with no byte-order mark");
  }
  const std::uint32_t length = value32(head);
  // 28 bytes is the least a section header holds: type, length, magic, the two version halves, the
  // 8-byte section length and the trailing length.
  if (length < 28 || length % 4 != 0 || length > kMaxBlockBytes) {
    return stop("a pcapng section header of " + std::to_string(length) + " bytes");
  }
  // block_ leaves out the 12 bytes already read and keeps the versions, the section length, the
  // options and the trailing length.
  block_.resize(length - 12);
  if (readExactly(block_.data(), block_.size()) != Read::kWhole) {
    return stop("truncated pcapng section header");
  }
  const std::uint16_t major = value16(block_.data());
  if (major != 1) {
    return stop("pcapng version " + std::to_string(major) + "." +
                std::to_string(value16(block_.data() + 2)) + ", not one this reads");
  }
  if (value32(block_.data() + block_.size() - 4) != length) {
    return stop("a pcapng section header whose lengths differ");
  }
  // A section's interfaces are its own.
  interfaces_.clear();
  started_ = true;
  return true;
}

bool PcapngReader::readInterface(std::span<const std::uint8_t> body) {
  // The fixed body is the link type, 2 reserved bytes and the snap length; the message adds 12
  // back to give the block length.
  if (body.size() < 8)
    return stop("a pcapng interface block of " + std::to_string(body.size() + 12) + " bytes");
  PcapngInterface interface;
  interface.linkType = value16(body.data());
  interface.snapLength = value32(body.data() + 4);
  std::span<const std::uint8_t> options = body.subspan(8);
  while (options.size() >= 4) {
    const std::uint16_t code = value16(options.data());
    const std::size_t length = value16(options.data() + 2);
    // Code 0 ends the options.
    if (code == 0) break;
    // The loop guarantees 4 bytes, so options.size() - 4 cannot wrap.
    if (options.size() - 4 < length) return stop("a pcapng interface option runs past its block");
    const std::uint8_t* value = options.data() + 4;
    if (code == kOptionTimestampResolution && length >= 1) {
      // The high bit picks a power of 2 over a power of 10, and the rest is the exponent: 6 gives
      // 10^6 ticks a second, and 0x8A gives 2^10 = 1024.
      const int exponent = value[0] & 0x7F;
      const bool binary = (value[0] & 0x80) != 0;
      // 10^19 and 2^63 are the largest such powers that fit in 64 bits.
      if (binary ? exponent > 63 : exponent > 19) {
        return stop("a pcapng interface with a timestamp resolution of " +
                    std::string(binary ? "2" : "10") + "^-" + std::to_string(exponent));
      }
      std::uint64_t ticks = 1;
      for (int i = 0; i < exponent; ++i) ticks *= binary ? 2 : 10;
      interface.ticksPerSecond = ticks;
    } else if (code == kOptionTimestampOffset && length >= 8) {
      // The 64-bit offset is read as two words in the section's order; in a little-endian section
      // the low word comes first.
      const std::uint64_t high = value32(value + (bigEndian_ ? 0 : 4));
      const std::uint64_t low = value32(value + (bigEndian_ ? 4 : 0));
      interface.offsetSeconds = static_cast<std::int64_t>((high << 32) | low);
    }
    // Values are padded to 4 bytes, and min stops an option whose padding runs past the block from
    // overrunning the span.
    options = options.subspan(std::min(options.size(), 4 + padded(length)));
  }
  interfaces_.push_back(interface);
  return true;
}

std::int64_t PcapngReader::arrivalNsOf(const PcapngInterface& interface,
                                       std::uint64_t ticks) const {
  // ticksPerSecond is at least 1 (2^0 or 10^0), so neither the modulo nor the divisions meet 0.
  const std::uint64_t perSecond = interface.ticksPerSecond;
  const std::uint64_t fraction = ticks % perSecond;
  std::uint64_t fractionNs = 0;
  // 1'500'000 ticks at 10^6 a second split into 1 second and 500'000 ticks, and times 1000 that
  // gives 1'500'000'000 ns in all. At 10^12 the next branch divides the fraction by 1000.
  if (perSecond <= kNsPerSecond && kNsPerSecond % perSecond == 0) {
    fractionNs = fraction * (kNsPerSecond / perSecond);
  } else if (perSecond % kNsPerSecond == 0) {
    fractionNs = fraction / (perSecond / kNsPerSecond);
  } else {
    // A binary resolution: nanoseconds rounded down, exact to a tick.
    fractionNs = static_cast<std::uint64_t>(static_cast<long double>(fraction) * kNsPerSecond /
                                            static_cast<long double>(perSecond));
  }
  // Out of range times wrap rather than overflow; the rating orders them.
  const std::uint64_t seconds =
      ticks / perSecond + static_cast<std::uint64_t>(interface.offsetSeconds);
  // A negative offset subtracts through unsigned wrap.
  return static_cast<std::int64_t>(seconds * kNsPerSecond + fractionNs);
}

bool PcapngReader::next(PcapngPacket& packet) {
  if (damage_) return false;
  for (;;) {
    std::uint8_t head[8];
    // Only the type is read first, so a clean end of file is told apart before a length is needed.
    const Read read = readExactly(head, 4);
    if (read == Read::kEnd) {
      // A file with no bytes is damage. After a section, the end of the file is a normal end and
      // damage() stays empty.
      return started_ ? false : stop("an empty file");
    }
    if (read == Read::kShort) return stop("truncated pcapng block header");
    // The section header's type reads the same in either byte order.
    if (little32(head) == kSectionHeaderBlock) {
      if (!readSectionHeader()) return false;
      continue;
    }
    // Any block before the first section header means this is not pcapng.
    if (!started_) return stop("not a pcapng file");
    if (readExactly(head + 4, 4) != Read::kWhole) return stop("truncated pcapng block header");
    const std::uint32_t type = value32(head);
    const std::uint32_t length = value32(head + 4);
    // 12 bytes is a block with no body: type, length and trailing length.
    if (length < 12 || length % 4 != 0 || length > kMaxBlockBytes) {
      return stop("a pcapng block of " + std::to_string(length) + " bytes");
    }
    // block_ takes everything after the type and length, trailing length included; body leaves
    // that last word out.
    block_.resize(length - 8);
    if (readExactly(block_.data(), block_.size()) != Read::kWhole) {
      return stop("truncated pcapng block");
    }
    if (value32(block_.data() + block_.size() - 4) != length) {
      return stop("a pcapng block whose lengths differ");
    }
    const std::span<const std::uint8_t> body(block_.data(), block_.size() - 4);
    if (type == kInterfaceBlock) {
      if (!readInterface(body)) return false;
      continue;
    }
    std::size_t interfaceId = 0;
    std::uint64_t ticks = 0;
    std::size_t captured = 0;
    std::size_t dataAt = 0;
    if (type == kEnhancedPacketBlock || type == kObsoletePacketBlock) {
      if (body.size() < 20)
        return stop("a pcapng packet block of " + std::to_string(length) + " bytes");
      // The obsolete block has a 16-bit interface id followed by a 16-bit drop count. Both formats
      // then give the timestamp's high word, low word, captured length and original length, 20
      // bytes in all.
      interfaceId = type == kEnhancedPacketBlock ? value32(body.data()) : value16(body.data());
      ticks = (std::uint64_t{value32(body.data() + 4)} << 32) | value32(body.data() + 8);
      captured = value32(body.data() + 12);
      dataAt = 20;
    } else if (type == kSimplePacketBlock) {
      if (body.size() < 4)
        return stop("a pcapng packet block of " + std::to_string(length) + " bytes");
      // Only the original length is given: the captured part is what fits.
      captured = value32(body.data());
      dataAt = 4;
      // Interface 0's snap length bounds it first, then the block's own size: an original of 1500
      // with a snap length of 200 gives 200.
      if (!interfaces_.empty() && interfaces_[0].snapLength != 0) {
        captured = std::min<std::size_t>(captured, interfaces_[0].snapLength);
      }
      captured = std::min(captured, body.size() - dataAt);
    } else {
      continue;  // statistics, name resolution, custom and newer blocks
    }
    // Enhanced and obsolete blocks state their captured length, which must fit inside the block.
    if (captured > body.size() - dataAt) {
      return stop("a pcapng packet of " + std::to_string(captured) + " bytes in a block of " +
                  std::to_string(length));
    }
    // A packet may name only interfaces declared earlier in its own section.
    if (interfaceId >= interfaces_.size()) {
      return stop("a pcapng packet on interface " + std::to_string(interfaceId) + " of " +
                  std::to_string(interfaces_.size()));
    }
    const PcapngInterface& interface = interfaces_[interfaceId];
    packet.interface = &interface;
    // A simple packet block has no timestamp, so its arrival is 0.
    packet.arrivalNs = type == kSimplePacketBlock ? 0 : arrivalNsOf(interface, ticks);
    packet.bytes = body.subspan(dataAt, captured);
    return true;
  }
}

}  // namespace linkwright
