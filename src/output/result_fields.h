#pragma once

#include <cstddef>
#include <string_view>

namespace linkwright {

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

// Where a run writes its twelve result texts: the window's text boxes, the
// command line's output row.
class ResultFields {
 public:
  virtual ~ResultFields() = default;
  virtual void setText(ResultField field, std::string_view text) = 0;
};

}  // namespace linkwright
