#pragma once

#include "engine/segment_step.h"

namespace linkwright {

// A LAN between an endpoint and its access link: two-state congestion that,
// while congested, delays packets by up to maxDelay and loses some. Its
// probabilities are per packet, set for the classic 20 ms interval
// (kClassicPacketInterval) and taken per packet at any other.
class LanSegmentModel {
 public:
  // rateMbps: the LAN type's rate (never 0 in the catalogue); hub: the type's
  // text contains "Hub"; occupancyPercent: used unchecked, any finite value.
  LanSegmentModel(int rateMbps, bool hub, double occupancyPercent);

  // Steps the model for one packet: 1 draw when the step begins Uncongested,
  // 3 (4 when the delay draw succeeds) when it begins Congested.
  template <typename Random>
  SegmentStep advance(Random& random);

  SegmentState state() const { return state_; }
  double congestProbability() const { return congestProbability_; }
  double recoverProbability() const { return recoverProbability_; }
  double delayProbability() const { return delayProbability_; }
  double maxDelayMs() const { return maxDelayMs_; }
  double lossProbability() const { return lossProbability_; }

 private:
  SegmentState state_ = SegmentState::Uncongested;
  double congestProbability_;
  double recoverProbability_ = 0.1;
  double delayProbability_ = 0.5;
  double maxDelayMs_;
  double lossProbability_;
};

template <typename Random>
SegmentStep LanSegmentModel::advance(Random& random) {
  SegmentStep step;
  if (state_ == SegmentState::Uncongested) {
    if (static_cast<double>(random.draw()) < congestProbability_) {
      state_ = SegmentState::Congested;
    }
    return step;
  }
  // A step that begins congested keeps the congested delay and loss draws even
  // when its first draw recovers the segment.
  if (static_cast<double>(random.draw()) < recoverProbability_) {
    state_ = SegmentState::Uncongested;
  }
  if (static_cast<double>(random.draw()) < delayProbability_) {
    step.delayMs = maxDelayMs_ * static_cast<double>(random.draw());
  }
  if (static_cast<double>(random.draw()) < lossProbability_) step.lost = true;
  return step;
}

}  // namespace linkwright
