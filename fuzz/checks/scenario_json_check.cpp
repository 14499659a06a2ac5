#include "checks/scenario_json_check.h"

#include "scenario_file.h"
#include "settings_layer.h"
#include "usage_error.h"

namespace linkwright::fuzz {

std::string checkScenarioJson(std::string_view json) {
  SettingsLayer layer;
  try {
    layer = parseScenarioJson(json, "fuzz.json");
  } catch (const UsageError& error) {
    if (std::string_view(error.what()).empty()) return "a usage error without a reason";
    return {};
  }
  const Scenario scenario = resolveScenario(layer, SettingsLayer{});
  for (const SettingValue& value : layer.values()) {
    if (value.info.kind != SettingKind::kList && value.info.kind != SettingKind::kText) continue;
    if (settingValueText(scenario, value.info.name) != value.text) {
      return std::string(value.info.name) + " does not read back as given";
    }
  }
  return {};
}

}  // namespace linkwright::fuzz
