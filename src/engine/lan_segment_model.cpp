#include "engine/lan_segment_model.h"

namespace linkwright {

namespace {

// A hub shares its medium, so the same occupancy loads it four times as much.
double loadIndex(bool hub, double occupancyPercent) {
  const double index = occupancyPercent * 40;
  return hub ? index * 4 : index;
}

}  // namespace

LanSegmentModel::LanSegmentModel(int rateMbps, bool hub, double occupancyPercent)
    : congestProbability_(0.0001 * loadIndex(hub, occupancyPercent)),
      maxDelayMs_(500.0 / rateMbps),
      lossProbability_(0.0001 * loadIndex(hub, occupancyPercent)) {}

}  // namespace linkwright
