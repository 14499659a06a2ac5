#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace linkwright {

// The largest seed std::mt19937 takes whole.
inline constexpr std::uint64_t kMaximumSeed = 4294967295u;

// A seed as the user types it: a whole number from 0 to 4294967295, digits
// only. None for anything else.
std::optional<std::uint32_t> parseSeedText(std::string_view text);

}  // namespace linkwright
