/*
 * Classifies each arriving packet against a running average of network delay, smooths early and
 * late jitter by 1/16, and accumulates the totals that mean and peak jitter come from.
 */
#include "engine/jitter_buffer_emulator.h"

namespace linkwright {

DiscardReason JitterBufferEmulator::receiveWithReason(std::int64_t packetIndex,
                                                      double networkDelayMs) {
  const double d = networkDelayMs;
  const double average = averageDelay_;
  // A buffer size of 2 or less discards nothing but still tracks jitter.
  const bool enabled = bufferSize_ > 2;
  DiscardReason reason = DiscardReason::kNone;
  if (d > average) {
    lateJitter_ = (lateJitter_ * 15 + (d - average)) / 16;
    if (enabled && d - average > lateThreshold_) reason = DiscardReason::kLate;
  } else {
    earlyJitter_ = (earlyJitter_ * 15 + (average - d)) / 16;
    if (enabled && average - d > earlyThreshold_) reason = DiscardReason::kEarly;
  }
  averageDelay_ = (average * 15 + d) / 16;
  // The first two packets of the call only seed the average.
  if (packetIndex < 3) {
    reason = DiscardReason::kNone;
    averageDelay_ = d;
  }
  const double total = lateJitter_ + earlyJitter_;
  jitterSum_ += total;
  ++jitterCount_;
  // The peak moves a sixteenth of the way toward a larger total: peak 0 and total 16 give 1.
  if (total > peakJitter_) peakJitter_ = (peakJitter_ * 15 + total) / 16;
  return reason;
}

}  // namespace linkwright
