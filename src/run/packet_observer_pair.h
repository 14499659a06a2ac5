/*
 * Fans one packet stream out to two observers, so a run that takes a single observer can feed
 * both; every call reaches `first` before `second`.
 */
#pragma once

#include "run/run_simulation.h"

namespace linkwright {

// Hands each packet to two observers, first to `first`.
class PacketObserverPair final : public PacketObserver {
 public:
  PacketObserverPair(PacketObserver& first, PacketObserver& second)
      : first_(first), second_(second) {}

  void runStarts(const RunParameters& parameters) override {
    first_.runStarts(parameters);
    second_.runStarts(parameters);
  }
  void observe(const PacketOutcome& packet, double runningR) override {
    first_.observe(packet, runningR);
    second_.observe(packet, runningR);
  }

 private:
  // Held by reference, so both observers must outlive the pair.
  PacketObserver& first_;
  PacketObserver& second_;
};

}  // namespace linkwright
