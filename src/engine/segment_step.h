#pragma once

namespace linkwright {

// The two states of every path segment model.
enum class SegmentState { Uncongested, Congested };

// What one segment does to the current packet.
struct SegmentStep {
  double delayMs = 0;
  bool lost = false;
};

}  // namespace linkwright
