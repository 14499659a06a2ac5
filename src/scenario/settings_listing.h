#pragma once

#include <string>

namespace linkwright {

// What --list-settings prints: every setting of the registry with its
// control name, label, kind, unit, meaningful range, opening value, entries
// and what it does.
std::string settingsListing();

}  // namespace linkwright
