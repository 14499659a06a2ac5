#pragma once

#include <cstddef>
#include <string>

namespace linkwright {

// Room for the longest text writeShortestNumber writes.
inline constexpr std::size_t kShortestNumberCapacity = 32;

// The shortest text that reads back as the same double, with a point and
// never the locale's separator ("93", "0.1", "1e-05", "inf", "nan"). Writes
// into `out`, which has room for kShortestNumberCapacity chars; returns the
// length.
std::size_t writeShortestNumber(char* out, double value);

std::string shortestNumberText(double value);

}  // namespace linkwright
