#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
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
// (nearest rank). `sorted` ascending and not empty; percent 1 to 100.
double nearestRankPercentile(std::span<const double> sorted, int percent);

struct PartFigures {
  double meanMs = 0;
  double p95Ms = 0;
};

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
// computes their figures. Keeps every value: percentiles need them all.
class DelayBudgetRecorder {
 public:
  // Takes a packet of a run with these parameters; only played packets count.
  void record(const PacketOutcome& packet, const RunParameters& parameters) {
    if (packet.fate == PacketFate::kPlayed) {
      rows_.push_back(Row{packet.loggedDelay, delayPartsOf(packet, parameters)});
    }
  }
  // Takes every packet another recorder holds.
  void add(const DelayBudgetRecorder& other);
  // Forgets the packets; keeps the room they took.
  void clear() { rows_.clear(); }

  std::size_t playedPackets() const { return rows_.size(); }
  // Over every packet held; none without a played packet.
  std::optional<DelayFigures> figures() const { return figuresFrom(0); }
  // Over the packets held from the `first`-th on (from 0), e.g. one run's.
  std::optional<DelayFigures> figuresFrom(std::size_t first) const;

 private:
  struct Row {
    double mouthToEarMs;
    DelayParts parts;
  };
  std::vector<Row> rows_;
};

}  // namespace linkwright
