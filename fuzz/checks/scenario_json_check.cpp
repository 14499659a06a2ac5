/*
 * Parses any text as a scenario file. A SettingError must carry a reason. An accepted layer,
 * resolved over an empty base layer, must give back the exact text of each list and text setting
 * it set.
 */
#include "checks/scenario_json_check.h"

#include "scenario/scenario_file.h"
#include "scenario/setting_error.h"
#include "scenario/settings_layer.h"

namespace linkwright::fuzz {

std::string checkScenarioJson(std::string_view json) {
  SettingsLayer layer;
  try {
    layer = parseScenarioJson(json, "fuzz.json");
  } catch (const SettingError& error) {
    if (std::string_view(error.what()).empty()) return "a setting error without a reason";
    return {};
  }
  const Scenario scenario = resolveScenario(layer, SettingsLayer{});
  for (const SettingValue& value : layer.values()) {
    if (value.info->kind != SettingKind::kList && value.info->kind != SettingKind::kText) continue;
    if (settingValueText(scenario, *value.info) != value.text) {
      return std::string(value.info->name) + " does not read back as given";
    }
  }
  return {};
}

}  // namespace linkwright::fuzz
