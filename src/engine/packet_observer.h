#pragma once

#include "engine/packet_outcome.h"
#include "engine/run_parameters.h"

namespace linkwright {

// Sees every packet once it is classified; for tests and tools.
class PacketObserver {
 public:
  virtual ~PacketObserver() = default;
  // After set-up, before the run's first packet.
  virtual void runStarts(const RunParameters& /*parameters*/) {}
  // runningR: the call-quality plot's running R factor after this packet.
  virtual void observe(const PacketOutcome& packet, double runningR) = 0;
};

}  // namespace linkwright
