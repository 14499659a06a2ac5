#pragma once

#include <string>
#include <string_view>

#include "scenario/scenario.h"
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

// Every setting of `scenario` as a scenario file holds it, by control name
// in the window's order: lists and texts as strings, checks as true or
// false, hscale as a number; indented by two spaces, ending in a newline.
// Read back and resolved over the opening values, it gives `scenario` again,
// except typed list text that equals an entry's text: that reads back with
// the entry selected, as the same text given to --set does.
// Throws SettingError for a text that is not UTF-8, which JSON cannot hold.
std::string scenarioJson(const Scenario& scenario);

// scenarioJson(scenario) into the file at `path`, replacing it. Throws
// SettingError naming the path and the system's reason when it cannot.
void writeScenarioFile(const std::string& path, const Scenario& scenario);

}  // namespace linkwright
