#pragma once

#include <string_view>

#include "engine/packet_outcome.h"

namespace linkwright {

// Where a run writes one line per packet. The file implementation is
// PacketLogFile.
class PacketLog {
 public:
  virtual ~PacketLog() = default;
  // Creates or truncates the log; called once per run by set-up.
  virtual void create() = 0;
  // One packet's line: its logged delay in ms and its flag ("L", "D" or "").
  virtual void writePacket(double loggedDelayMs, std::string_view flag) = 0;
  // Closes the log; the last step of a run, also of one that stopped.
  virtual void close() = 0;
};

// A packet's flag in the log: "L" lost, "D" discarded, nothing played.
constexpr std::string_view flagOf(PacketFate fate) {
  switch (fate) {
    case PacketFate::kLost:
      return "L";
    case PacketFate::kDiscarded:
      return "D";
    case PacketFate::kPlayed:
      break;
  }
  return "";
}

// A log that keeps nothing, for runs whose packets nobody reads.
class NullPacketLog final : public PacketLog {
 public:
  void create() override {}
  void writePacket(double, std::string_view) override {}
  void close() override {}
};

}  // namespace linkwright
