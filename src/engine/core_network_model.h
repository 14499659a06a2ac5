#pragma once

#include "engine/random_source.h"

namespace linkwright {

// What the core network does to one packet before the remote side sees it.
enum class CoreVerdict {
  kPassed,         // the core adds no loss
  kLost,           // core loss or a link failure in progress
  kThroughOutage,  // the packet that ends a failure: it gets through whatever
                   // the local side and the core did to it
};

struct CoreStep {
  double flapOffsetMs = 0;  // the route-flap delay in force for this packet
  CoreVerdict verdict = CoreVerdict::kPassed;
  bool randomLoss = false;   // the core loss draw lost the packet
  bool linkFailure = false;  // a link failure was in progress (verdict kLost)
};

// The core IP network: route flaps that switch a delay step on and off, core
// loss, link failures on a schedule, and core jitter. Intervals and the
// outage length are in packets and may be fractional or negative.
class CoreNetworkModel {
 public:
  struct Config {
    double lossProbability = 0;
    double jitterAmplitudeMs = 0;
    double flapIntervalPackets = 0;
    double flapStepMs = 0;
    double initialFlapCounter = 0;
    double failureIntervalPackets = 0;
    double outagePackets = 0;
    double initialFailureCounter = 0;
  };

  explicit CoreNetworkModel(const Config& config)
      : config_(config),
        flapCounter_(config.initialFlapCounter),
        failureCounter_(config.initialFailureCounter) {}

  // Steps the schedules for one packet and takes the core loss draw (1 draw).
  template <typename Random>
  CoreStep advance(Random& random) {
    flapCounter_ += 1;
    if (flapCounter_ > config_.flapIntervalPackets) {
      flapOffsetMs_ = config_.flapStepMs - flapOffsetMs_;
      flapCounter_ = 0;
    }
    CoreStep step;
    step.flapOffsetMs = flapOffsetMs_;
    if (static_cast<double>(random.draw()) < config_.lossProbability) {
      step.verdict = CoreVerdict::kLost;
      step.randomLoss = true;
    }
    failureCounter_ += 1;
    if (failureCounter_ > config_.failureIntervalPackets) {
      step.verdict = CoreVerdict::kLost;
      step.linkFailure = true;
      outageCounter_ += 1;
      if (outageCounter_ > config_.outagePackets) {
        failureCounter_ = 0;
        outageCounter_ = 0;
        step.verdict = CoreVerdict::kThroughOutage;
        step.randomLoss = false;
        step.linkFailure = false;
      }
    }
    return step;
  }

  // The core jitter sample of one packet, 0 to the amplitude (1 draw).
  template <typename Random>
  double jitterMs(Random& random) {
    const float v = random.draw();
    return config_.jitterAmplitudeMs * static_cast<double>(v);
  }

  const Config& config() const { return config_; }

 private:
  Config config_;
  double flapCounter_;
  double flapOffsetMs_ = 0;
  double failureCounter_;
  double outageCounter_ = 0;
};

}  // namespace linkwright
