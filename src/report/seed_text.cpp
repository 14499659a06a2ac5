/*
 * Reads a typed seed into 32 bits, refusing empty text, anything not starting with a digit, and
 * values above kMaximumSeed.
 */
#include "report/seed_text.h"

#include <charconv>

namespace linkwright {

std::optional<std::uint32_t> parseSeedText(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // A stop short of the end refuses trailing text such as "12a" or "3.0".
  if (error != std::errc() || stop != end || value > kMaximumSeed) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace linkwright
