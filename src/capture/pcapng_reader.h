#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace linkwright {

// One interface of a pcapng section, as its description block gives it.
struct PcapngInterface {
  int linkType = 0;
  std::uint32_t snapLength = 0;  // 0: no limit
  // Timestamp ticks a second (if_tsresol; a microsecond when absent) and the
  // seconds added to each (if_tsoffset).
  std::uint64_t ticksPerSecond = 1'000'000;
  std::int64_t offsetSeconds = 0;
};

// A packet as the file holds it; `bytes` lasts until the next call.
struct PcapngPacket {
  const PcapngInterface* interface = nullptr;
  std::int64_t arrivalNs = 0;
  std::span<const std::uint8_t> bytes;
};

// Reads the blocks of a pcapng file itself, so that interfaces of different
// link types are each read with their own (libpcap stops at the first
// interface whose link type differs from the first's). Sections of either
// byte order; interface, enhanced, simple and obsolete packet blocks; other
// blocks skipped. Every length is checked against its block.
class PcapngReader {
 public:
  // Reads `file` (not owned) from its start, a section header block.
  explicit PcapngReader(std::FILE* file);
  PcapngReader(const PcapngReader&) = delete;
  PcapngReader& operator=(const PcapngReader&) = delete;

  // The next packet; false at the end of the file or at damage, which
  // damage() then describes.
  bool next(PcapngPacket& packet);
  const std::optional<std::string>& damage() const { return damage_; }

  // True when the file starts as a pcapng file does.
  static bool startsPcapng(std::span<const std::uint8_t> firstBytes);

 private:
  enum class Read { kWhole, kEnd, kShort };
  Read readExactly(std::uint8_t* into, std::size_t bytes);
  std::uint32_t value32(const std::uint8_t* p) const;
  std::uint16_t value16(const std::uint8_t* p) const;
  bool stop(std::string why);
  bool readSectionHeader();
  bool readInterface(std::span<const std::uint8_t> body);
  std::int64_t arrivalNsOf(const PcapngInterface& interface, std::uint64_t ticks) const;

  std::FILE* file_;
  bool bigEndian_ = false;
  bool started_ = false;
  std::vector<PcapngInterface> interfaces_;
  std::vector<std::uint8_t> block_;
  std::optional<std::string> damage_;
};

}  // namespace linkwright
