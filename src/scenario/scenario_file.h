#pragma once

#include <string>
#include <string_view>

#include "scenario/settings_layer.h"

namespace linkwright {

// The settings of a --scenario file: one JSON object whose keys are control
// names. List and text settings take strings (a number is taken as the text
// it is written with), checks true, false, 0 or 1, hscale a whole number from
// 2 to 200. Throws SettingError naming the file and the key, or the line and
// column of malformed JSON.
SettingsLayer readScenarioFile(const std::string& path);

// The same for JSON text already read; `source` names it in messages.
SettingsLayer parseScenarioJson(std::string_view json, std::string_view source);

}  // namespace linkwright
