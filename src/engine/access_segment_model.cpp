/*
 * Turns an access link's occupancy into its per-packet congestion, delay and loss parameters.
 */
#include "engine/access_segment_model.h"

namespace linkwright {

// At 50% occupancy: congest 0.015, recover 0.2/51, idle delay 0.026, busy delay 0.5, busy loss
// 0.025, and a queue cap of 2.25 times the data serialization delay.
AccessSegmentModel::AccessSegmentModel(double occupancyPercent, bool qosEnabled,
                                       double voiceSerializationDelayMs,
                                       double dataSerializationDelayMs)
    : qosEnabled_(qosEnabled),
      voiceSerializationDelayMs_(voiceSerializationDelayMs),
      congestProbability_(0.0003 * occupancyPercent),
      recoverProbability_(0.2 / (1 + occupancyPercent)),
      idleDelayProbability_(0.001 + occupancyPercent / 2000),
      busyDelayProbability_(0.3 + (0.4 * occupancyPercent) / 100),
      maxQueueDelayMs_(dataSerializationDelayMs * (1 + occupancyPercent / 40)),
      busyLossProbability_(0.0005 * occupancyPercent) {}

}  // namespace linkwright
