#pragma once

#include <cstdint>

#include "engine/loss_stage.h"

namespace linkwright {

// The far endpoint's jitter buffer: follows a running average of the network
// delay of arriving packets and, when enabled, discards those too far from it.
// Its size and thresholds are in ms at any packet interval; its averages
// weigh each packet 1/16, as RFC 3550's jitter does, whatever the interval.
class JitterBufferEmulator {
 public:
  JitterBufferEmulator(double bufferSize, double earlyThreshold, double lateThreshold,
                       double nominalDelay)
      : bufferSize_(bufferSize),
        earlyThreshold_(earlyThreshold),
        lateThreshold_(lateThreshold),
        averageDelay_(nominalDelay) {}

  // One packet that was not lost, in packet order; packetIndex counts lost
  // packets too (from 1). Returns whether the packet is discarded.
  bool receive(std::int64_t packetIndex, double networkDelayMs) {
    return receiveWithReason(packetIndex, networkDelayMs) != DiscardReason::kNone;
  }
  // The same, saying why a discarded packet was discarded.
  DiscardReason receiveWithReason(std::int64_t packetIndex, double networkDelayMs);

  // jitterSum / jitterCount; only meaningful when jitterCount() > 0.
  double meanJitter() const { return jitterSum_ / static_cast<double>(jitterCount_); }
  double peakJitter() const { return peakJitter_; }
  double averageDelay() const { return averageDelay_; }
  double earlyJitter() const { return earlyJitter_; }
  double lateJitter() const { return lateJitter_; }
  double jitterSum() const { return jitterSum_; }
  std::int64_t jitterCount() const { return jitterCount_; }

 private:
  double bufferSize_;
  double earlyThreshold_;
  double lateThreshold_;
  double averageDelay_;
  double earlyJitter_ = 0;
  double lateJitter_ = 0;
  double jitterSum_ = 0;
  std::int64_t jitterCount_ = 0;
  double peakJitter_ = 0;
};

}  // namespace linkwright
