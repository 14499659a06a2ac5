#include "engine/jitter_buffer_emulator.h"

namespace linkwright {

bool JitterBufferEmulator::receive(std::int64_t packetIndex, double networkDelayMs) {
  const double d = networkDelayMs;
  const double average = averageDelay_;
  const bool enabled = bufferSize_ > 2;
  bool discarded = false;
  if (d > average) {
    lateJitter_ = (lateJitter_ * 15 + (d - average)) / 16;
    if (enabled && d - average > lateThreshold_) discarded = true;
  } else {
    earlyJitter_ = (earlyJitter_ * 15 + (average - d)) / 16;
    if (enabled && average - d > earlyThreshold_) discarded = true;
  }
  averageDelay_ = (average * 15 + d) / 16;
  // The first two packets of the call only seed the average.
  if (packetIndex < 3) {
    discarded = false;
    averageDelay_ = d;
  }
  const double total = lateJitter_ + earlyJitter_;
  jitterSum_ += total;
  ++jitterCount_;
  if (total > peakJitter_) peakJitter_ = (peakJitter_ * 15 + total) / 16;
  return discarded;
}

}  // namespace linkwright
