#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "metrics/call_quality_model.h"
#include "metrics/loss_run_counters.h"

namespace linkwright {

class JitterBufferEmulator;
struct PacketCounters;
struct RunParameters;

// The twelve result fields, in the order in which a run fills them.
enum class ResultField : std::size_t {
  JitterLevel,
  LossRate,
  DiscardRate,
  PeakJitter,
  BurstLossRate,
  BurstLength,
  GapLossRate,
  GapLength,
  RLQvalue,
  RCQvalue,
  MOSLQvalue,
  MOSCQvalue,
};

inline constexpr std::size_t kResultFieldCount = 12;

// The control names of the fields, in fill order.
inline constexpr std::array<std::string_view, kResultFieldCount> kResultFieldNames{
    "JitterLevel",   "LossRate",    "DiscardRate", "PeakJitter", "BurstLossRate", "BurstLength",
    "GapLossRate",   "GapLength",   "RLQvalue",    "RCQvalue",   "MOSLQvalue",    "MOSCQvalue",
};

// Where a run writes its twelve result texts: the window's text boxes, the
// command line's output row.
class ResultFields {
 public:
  virtual ~ResultFields() = default;
  virtual void setText(ResultField field, std::string_view text) = 0;
};

// The values behind the texts, for callers that want the numbers too.
struct ResultValues {
  LossRunResult lossRuns;
  CallQualityScores scores;
};

// Fills the twelve fields in their fixed order; finishes the loss-run
// statistics and takes the final scores on the way.
ResultValues fillResultFields(const JitterBufferEmulator& jitterBuffer,
                              const PacketCounters& counters, LossRunCounters& lossRuns,
                              const CallQualityModel& quality, const RunParameters& parameters,
                              ResultFields& fields, char decimalSeparator = '.');

}  // namespace linkwright
