/*
 * Names scenario settings for readers and sums up a study path by its unswept settings that differ
 * from their opening values, in registry order.
 */
#include "report/study_description.h"

namespace linkwright {

std::string settingValueLabel(const SettingInfo& setting, const std::string& value) {
  std::string text = std::string(setting.label) + " ";
  // Check boxes read "off" for "0" and "on" for any other value, with no unit.
  if (setting.kind == SettingKind::kCheck) return text + (value == "0" ? "off" : "on");
  text += value;
  if (!setting.unit.empty()) text += " " + std::string(setting.unit);
  return text;
}

std::string studyPathDescription(const Scenario& scenario, const std::vector<StudyAxis>& axes) {
  std::string text;
  for (const SettingInfo& setting : allSettings()) {
    bool swept = false;
    for (const StudyAxis& axis : axes) {
      // A setting also counts as swept when an axis sweeps its MTU partner, so neither half of a
      // swept pair is listed.
      swept = swept || axis.setting == &setting || axis.setting->name == setting.partner;
    }
    // An MTU pair is one choice: the box that decides it says it.
    if (!setting.partner.empty() && !setting.decidesPair) continue;
    const std::string value = settingValueText(scenario, setting);
    if (swept || value == openingValueText(setting)) continue;
    text += (text.empty() ? "" : ", ") + settingValueLabel(setting, value);
  }
  return text.empty() ? "opening settings" : text;
}

}  // namespace linkwright
