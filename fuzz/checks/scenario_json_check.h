#pragma once

#include <string>
#include <string_view>

namespace linkwright::fuzz {

// Reads any text as a --scenario file. Returns the first broken property, or
// "" when all hold: the text is either taken, resolving to a scenario whose
// settings read back as given, or refused with a setting error that says why.
std::string checkScenarioJson(std::string_view json);

}  // namespace linkwright::fuzz
