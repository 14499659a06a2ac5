#pragma once

#include "engine/segment_step.h"

namespace linkwright {

// An access link: serialization of the voice packet plus a smoothed queue of
// data packets ahead of it, with two-state congestion. With QoS the voice
// packet jumps the queue: no queue, no loss, no draw. Its probabilities and
// the queue's smoothing are per packet, set for the classic 20 ms interval
// (kClassicPacketInterval) and taken per packet at any other.
class AccessSegmentModel {
 public:
  // occupancyPercent must not be -1 (it makes the recovery divisor zero; the
  // caller reports that); delays in ms.
  AccessSegmentModel(double occupancyPercent, bool qosEnabled, double voiceSerializationDelayMs,
                     double dataSerializationDelayMs);

  // Steps the model for one packet; the delay includes the voice
  // serialization delay. Draws: none with QoS; 2 (3 when the delay draw
  // succeeds) from Uncongested; 3 from Congested.
  template <typename Random>
  SegmentStep advance(Random& random);

  SegmentState state() const { return state_; }
  bool qosEnabled() const { return qosEnabled_; }
  double voiceSerializationDelayMs() const { return voiceSerializationDelayMs_; }
  double congestProbability() const { return congestProbability_; }
  double recoverProbability() const { return recoverProbability_; }
  double idleDelayProbability() const { return idleDelayProbability_; }
  double busyDelayProbability() const { return busyDelayProbability_; }
  double maxQueueDelayMs() const { return maxQueueDelayMs_; }
  double busyLossProbability() const { return busyLossProbability_; }
  double smoothedQueueDelayMs() const { return smoothedQueueDelayMs_; }

 private:
  SegmentState state_ = SegmentState::Uncongested;
  bool qosEnabled_;
  double voiceSerializationDelayMs_;
  double congestProbability_;
  double recoverProbability_;
  double idleDelayProbability_;
  double busyDelayProbability_;
  double maxQueueDelayMs_;
  double busyLossProbability_;
  double smoothedQueueDelayMs_ = 0;
};

template <typename Random>
SegmentStep AccessSegmentModel::advance(Random& random) {
  SegmentStep step{voiceSerializationDelayMs_, false};
  if (qosEnabled_) return step;
  double queueSample = 0;
  if (state_ == SegmentState::Uncongested) {
    if (static_cast<double>(random.draw()) < congestProbability_) {
      state_ = SegmentState::Congested;
    }
    if (static_cast<double>(random.draw()) < idleDelayProbability_) {
      queueSample = maxQueueDelayMs_ * static_cast<double>(random.draw());
    }
  } else {
    // The draws after the transition use the parameters of the state the
    // step began in.
    if (static_cast<double>(random.draw()) < recoverProbability_) {
      state_ = SegmentState::Uncongested;
    }
    if (static_cast<double>(random.draw()) < busyDelayProbability_) queueSample = maxQueueDelayMs_;
    if (static_cast<double>(random.draw()) < busyLossProbability_) step.lost = true;
  }
  smoothedQueueDelayMs_ = (smoothedQueueDelayMs_ * 3 + queueSample) / 4;
  step.delayMs = voiceSerializationDelayMs_ + smoothedQueueDelayMs_;
  return step;
}

}  // namespace linkwright
