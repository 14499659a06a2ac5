#pragma once

#include <string>
#include <vector>

#include "scenario/scenario.h"
#include "scenario/setting_registry.h"

namespace linkwright {

// A value a run takes without complaint but probably not as meant.
struct SettingWarning {
  const SettingInfo* setting = nullptr;
  std::string message;  // "Core loss (CoreLossRate): \"0.5abc\" is read as 0.5"
};

// The warnings for a scenario, at most one per setting, in registry order:
// a number read in part or not at all, a number outside the setting's range,
// a list text that is an entry but for case or surrounding blanks. A text a
// run refuses is not warned about: its run error says it.
// `decimalSeparator` is the one the strict reading accepts besides a point.
std::vector<SettingWarning> settingWarnings(const Scenario& scenario, char decimalSeparator = '.');

// The warning for one setting's value, or "" when there is none.
std::string settingWarning(const SettingInfo& setting, const Scenario& scenario,
                           char decimalSeparator = '.');

}  // namespace linkwright
