#pragma once

#include <string>
#include <string_view>

#include "scenario/setting_registry.h"

namespace linkwright::testing {

// "A, B, C": a list setting's entries as the error texts name them, read from
// the registry, so an entry added to a catalogue changes no test about errors.
inline std::string entryList(std::string_view settingName) {
  std::string list;
  for (const CatalogueEntry& entry : findSetting(settingName)->catalogue) {
    if (!list.empty()) list += ", ";
    list += entry.text;
  }
  return list;
}

}  // namespace linkwright::testing
