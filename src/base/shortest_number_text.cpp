/*
 * Formats a double with std::to_chars and no precision, which gives the shortest text that parses
 * back to the same value.
 */
#include "base/shortest_number_text.h"

#include <charconv>

namespace linkwright {

std::size_t writeShortestNumber(char* out, double value) {
  const auto result = std::to_chars(out, out + kShortestNumberCapacity, value);
  return static_cast<std::size_t>(result.ptr - out);
}

std::string shortestNumberText(double value) {
  char buffer[kShortestNumberCapacity];
  return std::string(buffer, writeShortestNumber(buffer, value));
}

}  // namespace linkwright
