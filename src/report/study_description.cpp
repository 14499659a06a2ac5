#include "report/study_description.h"

#include "scenario/setting_registry.h"

namespace linkwright {

std::string studyPathDescription(const Scenario& scenario, const std::vector<StudyAxis>& axes) {
  std::string text;
  for (const SettingInfo& setting : allSettings()) {
    bool swept = false;
    for (const StudyAxis& axis : axes) swept = swept || axis.setting == &setting;
    const std::string value = settingValueText(scenario, setting);
    if (swept || value == openingValueText(setting)) continue;
    text += (text.empty() ? "" : ", ") + std::string(setting.name) + "=" + value;
  }
  return text.empty() ? "opening settings" : text;
}

}  // namespace linkwright
