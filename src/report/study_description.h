#pragma once

#include <string>
#include <vector>

#include "study/study_axis.h"
#include "scenario/scenario.h"
#include "scenario/setting_registry.h"

namespace linkwright {

// A setting's value as a reader knows it, label and unit from the registry:
// "Core loss 2 %", "Codec G.729A", "Local access QoS on".
std::string settingValueLabel(const SettingInfo& setting, const std::string& value);

// The settings that differ from the window's opening values, swept ones
// aside: what makes this path this path, for a study figure's title
// ("Core loss 2 %, Local access link type ADSL", or "opening settings").
std::string studyPathDescription(const Scenario& scenario, const std::vector<StudyAxis>& axes);

}  // namespace linkwright
