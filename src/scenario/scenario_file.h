#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/scenario.h"
#include "scenario/settings_layer.h"

namespace linkwright {

// What an unknown key does, as its warning says: skipped, or, where every
// warning stops the command (--strict), stopping the run.
enum class UnknownKeys { kSkipped, kStopRun };

// The settings of a --scenario file: one JSON object whose keys are control
// names. List and text settings take strings (a number is taken as the text
// it is written with), checks true, false, 0 or 1, hscale a whole number from
// 2 to 200. Only a regular file of at most kMostScenarioFileBytes is read: a
// directory, pipe or device is refused by its kind before any read. Throws
// SettingError naming the file and the key, or the line and column of
// malformed JSON. A key that names no setting is skipped, with a warning
// naming it and the nearest setting added to `warnings` when given.
SettingsLayer readScenarioFile(const std::string& path,
                               std::vector<std::string>* warnings = nullptr,
                               UnknownKeys unknownKeys = UnknownKeys::kSkipped);

// Scenario files are about 1 KB; this bounds what a mistaken path costs.
inline constexpr std::uintmax_t kMostScenarioFileBytes = std::uintmax_t{1} << 20;

// The same for JSON text already read; `source` names it in messages.
SettingsLayer parseScenarioJson(std::string_view json, std::string_view source,
                                std::vector<std::string>* warnings = nullptr,
                                UnknownKeys unknownKeys = UnknownKeys::kSkipped);

// Every setting of `scenario` as a scenario file holds it, by control name
// in the window's order: lists and texts as strings, checks as true or
// false, hscale as a number; indented by two spaces, ending in a newline.
// Read back and resolved over the opening values, it gives `scenario` again,
// except typed list text that equals an entry's text: that reads back with
// the entry selected, as the same text given to --set does.
// Throws SettingError for a text that is not UTF-8, which JSON cannot hold.
std::string scenarioJson(const Scenario& scenario);

// scenarioJson(scenario) into the file at `path`, replacing it whole or not at
// all. Throws SettingError naming the path and the system's reason when it
// cannot; the old file then stays.
void writeScenarioFile(const std::string& path, const Scenario& scenario);

}  // namespace linkwright
