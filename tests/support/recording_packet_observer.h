#pragma once

#include <vector>

#include "engine/packet_outcome.h"
#include "run/run_simulation.h"

namespace linkwright::testing {

// Keeps every packet a run classifies, its running R and the parameters of
// the runs.
class RecordingPacketObserver : public PacketObserver {
 public:
  void runStarts(const RunParameters& parameters) override { runs.push_back(parameters); }
  void observe(const PacketOutcome& packet, double runningR) override {
    packets.push_back(packet);
    runningRs.push_back(runningR);
  }

  std::vector<RunParameters> runs;
  std::vector<PacketOutcome> packets;
  std::vector<double> runningRs;
};

}  // namespace linkwright::testing
