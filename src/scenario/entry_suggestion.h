#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/edit_distance.h"
#include "scenario/catalogue.h"

namespace linkwright {

// The entry a mistyped text most likely meant: the closest by
// case-insensitive edit distance, surrounding blanks ignored, when it is
// close enough to be worth naming.
std::optional<std::size_t> closestEntry(Catalogue catalogue, std::string_view text);

// The setting name closest to a mistyped one, by case-insensitive edit
// distance.
std::string_view nearestSettingName(std::string_view text);

// Whether the text is the entry but for case and surrounding blanks.
bool matchesEntryLoosely(std::string_view entry, std::string_view text);

// "entries: A, B, C" and, when one is close, "; did you mean \"B\"?".
std::string entriesAndSuggestion(Catalogue catalogue, std::string_view text);

}  // namespace linkwright
