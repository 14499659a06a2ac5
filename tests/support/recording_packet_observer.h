#pragma once

#include <vector>

#include "engine/packet_outcome.h"
#include "run/run_simulation.h"

namespace linkwright::testing {

// Keeps every packet a run classifies.
class RecordingPacketObserver : public PacketObserver {
 public:
  void observe(const PacketOutcome& packet) override { packets.push_back(packet); }

  std::vector<PacketOutcome> packets;
};

}  // namespace linkwright::testing
