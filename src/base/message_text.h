#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace linkwright {

// Characters of a typed text that a message shows before it cuts the rest.
inline constexpr std::size_t kShownTextCharacters = 60;

// A typed text as a one-line message shows it: in double quotes, control
// characters escaped (\n, \t, \r, \xNN); a text of more than
// kShownTextCharacters UTF-8 characters is cut there with "..." inside the
// quotes and followed by its length, e.g. "xxx..." (100000 characters).
std::string quotedForMessage(std::string_view text);

}  // namespace linkwright
