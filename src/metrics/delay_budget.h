#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/packet_outcome.h"
#include "engine/run_parameters.h"

namespace linkwright {

// The parts a packet's logged delay is made of, in path order.
enum class DelayPart {
  kCoreDelay,
  kLocalSerialization,
  kLocalLan,
  kLocalAccess,
  kRemoteAccess,
  kRemoteLan,
  kPathVariation,
  kDrainHold,
  kCoreJitter,
  kRouteFlap,
  kCodec,
  kJitterBuffer,
};

inline constexpr std::size_t kDelayPartCount = 12;

struct DelayPartInfo {
  DelayPart part = DelayPart::kCoreDelay;
  std::string_view key;    // --json's and the packet table's name
  std::string_view label;  // for people
};

inline constexpr std::array<DelayPartInfo, kDelayPartCount> kDelayPartTable{{
    {DelayPart::kCoreDelay, "coreDelay", "Core network delay"},
    {DelayPart::kLocalSerialization, "localSerialization", "Local voice serialization"},
    {DelayPart::kLocalLan, "localLan", "Local LAN"},
    {DelayPart::kLocalAccess, "localAccess", "Local access link"},
    {DelayPart::kRemoteAccess, "remoteAccess", "Remote access link"},
    {DelayPart::kRemoteLan, "remoteLan", "Remote LAN"},
    {DelayPart::kPathVariation, "pathVariation", "Path variation"},
    {DelayPart::kDrainHold, "drainHold", "Queue drain hold"},
    {DelayPart::kCoreJitter, "coreJitter", "Core jitter"},
    {DelayPart::kRouteFlap, "routeFlap", "Route flap"},
    {DelayPart::kCodec, "codec", "Codec"},
    {DelayPart::kJitterBuffer, "jitterBuffer", "Jitter buffer"},
}};

// One packet's delay parts in ms, indexed by DelayPart.
using DelayParts = std::array<double, kDelayPartCount>;

// The parts of a packet that was not lost: they add up to its loggedDelay.
// A lost packet's logged delay carries the lost marker instead of its
// queueing delay, so its parts add up to something else.
inline DelayParts delayPartsOf(const PacketOutcome& packet, const RunParameters& parameters) {
  return {parameters.coreDelayMs, parameters.localVoiceSerializationDelay,
          packet.localLanMs,      packet.localAccessMs,
          packet.remoteAccessMs,  packet.remoteLanMs,
          packet.pathVariationMs, packet.drainHoldMs,
          packet.coreJitter,      packet.flapOffset,
          parameters.codecDelay,  parameters.jitterBufferDelay};
}

// ITU-T G.114's planning bands for one-way mouth-to-ear delay.
enum class G114Band { kAcceptable, kCaution, kUnacceptable };

// Up to 150 ms acceptable, up to 400 ms caution, beyond (or not a number)
// unacceptable.
G114Band g114BandOf(double delayMs);
std::string_view g114Word(G114Band band);  // "acceptable", "caution", "unacceptable"

// The smallest value that at least `percent` % of the values do not exceed
// (nearest rank). `values` in any order and not empty; percent 1 to 100.
double nearestRankPercentile(std::span<const double> values, int percent);

struct PartFigures {
  double meanMs = 0;
  double p95Ms = 0;
};

// The rank (from 1) of the nearest-rank percentile of n values.
std::size_t nearestRank(std::size_t n, int percent);

// A part that holds each value for a stretch of packets: its mean and 95th
// percentile from (value, packets) pairs, n packets in all. Sorts `counted`.
PartFigures countedPartFigures(std::vector<std::pair<double, std::size_t>>& counted, std::size_t n);

struct MouthToEarFigures {
  double meanMs = 0;
  double p50Ms = 0;
  double p95Ms = 0;
  double maxMs = 0;
};

// The delay figures over a set of played packets.
struct DelayFigures {
  std::int64_t playedPackets = 0;
  MouthToEarFigures mouthToEar;
  std::array<PartFigures, kDelayPartCount> parts{};
  G114Band g114 = G114Band::kAcceptable;  // of the mean mouth-to-ear delay
};

// Keeps the delay parts of played packets, of one run or of many, and
// computes their figures. Percentiles need every value: those a packet
// brings are kept column by column, so that a figure reads one stretch of
// memory, and those the run's parameters fix once for each stretch of
// packets that share them.
class DelayBudgetRecorder {
 public:
  // Takes a packet of a run with these parameters; only played packets count.
  void record(const PacketOutcome& packet, const RunParameters& parameters) {
    if (packet.fate != PacketFate::kPlayed) return;
    const FixedParts fixed{parameters.coreDelayMs, parameters.localVoiceSerializationDelay,
                           parameters.codecDelay, parameters.jitterBufferDelay};
    if (stretches_.empty() || !sameParts(stretches_.back().partsMs, fixed)) {
      stretches_.push_back({size_, fixed});
    }
    if (size_ == capacity_) grow(size_ + 1);
    double* row = values_.data() + size_;
    const std::size_t stride = capacity_;
    row[0] = packet.loggedDelay;
    row[stride] = packet.localLanMs;
    row[2 * stride] = packet.localAccessMs;
    row[3 * stride] = packet.remoteAccessMs;
    row[4 * stride] = packet.remoteLanMs;
    row[5 * stride] = packet.pathVariationMs;
    row[6 * stride] = packet.drainHoldMs;
    row[7 * stride] = packet.coreJitter;
    row[8 * stride] = packet.flapOffset;
    ++size_;
  }
  // Takes every packet another recorder holds.
  void add(const DelayBudgetRecorder& other);
  // Forgets the packets; keeps the room they took.
  void clear() {
    size_ = 0;
    stretches_.clear();
  }

  std::size_t playedPackets() const { return size_; }
  // Over every packet held; none without a played packet.
  std::optional<DelayFigures> figures() const { return figuresFrom(0); }
  // Over the packets held from the `first`-th on (from 0), e.g. one run's.
  std::optional<DelayFigures> figuresFrom(std::size_t first) const;

 private:
  // Reads the columns and stretches of each run it pools.
  friend class PooledDelayBudget;

  // The parts the run's parameters fix, and the columns of those each packet
  // brings after the mouth-to-ear delay's, in the order record writes them.
  static constexpr std::array<DelayPart, 4> kFixedParts{
      DelayPart::kCoreDelay, DelayPart::kLocalSerialization, DelayPart::kCodec,
      DelayPart::kJitterBuffer};
  static constexpr std::array<DelayPart, 8> kPacketParts{
      DelayPart::kLocalLan,   DelayPart::kLocalAccess,   DelayPart::kRemoteAccess,
      DelayPart::kRemoteLan,  DelayPart::kPathVariation, DelayPart::kDrainHold,
      DelayPart::kCoreJitter, DelayPart::kRouteFlap};
  static constexpr std::size_t kColumns = 1 + kPacketParts.size();

  using FixedParts = std::array<double, kFixedParts.size()>;
  // The packets from `first` on, up to the next stretch, share these parts.
  struct Stretch {
    std::size_t first = 0;
    FixedParts partsMs{};
  };

  // Bit for bit, so that a stretch never starts for a part that is the same.
  static bool sameParts(const FixedParts& a, const FixedParts& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
  }
  void grow(std::size_t atLeast);
  std::span<const double> column(std::size_t index, std::size_t first) const {
    return {values_.data() + index * capacity_ + first, size_ - first};
  }

  std::vector<double> values_;  // kColumns columns of capacity_ values each
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::vector<Stretch> stretches_;
  // Room the figures work in, kept from call to call so that a run's figures
  // take no fresh memory.
  mutable std::vector<double> workspace_;
};

}  // namespace linkwright
