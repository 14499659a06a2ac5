/*
 * Turns floats, doubles and colours into text appended to a caller's string.
 */
#include "output/canvas_text.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace linkwright {

namespace {

template <typename Number>
void appendShortestOf(std::string& out, Number value) {
  std::array<char, 32> buffer{};
  // Without a format, to_chars writes the shortest text that reads back to the same value; 32
  // chars hold any float or double.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

}  // namespace

void appendShortest(std::string& out, float value) {
  appendShortestOf(out, value);
}

void appendShortest(std::string& out, double value) {
  appendShortestOf(out, value);
}

void appendHexColour(std::string& out, Rgb colour) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('#');
  for (const std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
    // The high nibble comes first, so a channel of 200 gives "c8".
    out.push_back(kHex[channel >> 4]);
    out.push_back(kHex[channel & 0xF]);
  }
}

}  // namespace linkwright
