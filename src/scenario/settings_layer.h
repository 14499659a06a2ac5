#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scenario/scenario.h"
#include "scenario/setting_registry.h"

namespace linkwright {

// One setting's value as a source gives it, already checked against its kind.
struct SettingValue {
  const SettingInfo* info = nullptr;
  std::string text;      // list and text settings: the text as given
  bool checked = false;  // check settings
  int zoom = 0;          // hscale
};

// The settings one source gives (the scenario file, the --set options), in
// the order given; a later value of a name replaces an earlier one.
class SettingsLayer {
 public:
  void set(SettingValue value);
  const std::vector<SettingValue>& values() const { return values_; }
  // Whether the layer gives a value for that control name.
  bool mentions(std::string_view name) const;

 private:
  std::vector<SettingValue> values_;
};

// The value of `--set NAME=VALUE`. Throws SettingError for a text without
// "=", an unknown name, and a value parseSettingText refuses.
SettingValue parseSettingAssignment(std::string_view assignment);

// A setting's value from the text --set takes. Throws SettingError for a
// check other than 0, 1, true or false, and a zoom that is not a whole number
// from 2 to 200.
SettingValue parseSettingText(const SettingInfo& info, std::string_view text);

// The checks shared by every source of settings; throw SettingError naming
// the setting and the value.
SettingValue checkValue(const SettingInfo& info, bool checked);
SettingValue zoomValue(const SettingInfo& info, long long zoom, std::string_view asGiven);
SettingValue textValue(const SettingInfo& info, std::string text);

// The window's opening values with `file` on top and `commandLine` on top of
// that. A list text that names no catalogue entry exactly is kept as typed
// text with no entry selected. Each MTU pair is taken whole from the upper
// layer that mentions either of its boxes; within it the "MTU Size 500" box
// decides when both are given, and the other box is its opposite.
Scenario resolveScenario(const SettingsLayer& file, const SettingsLayer& commandLine);

// Sets one setting of `scenario` by its control name from the text --set
// takes, checked as --set checks it. An MTU box sets its partner to the
// opposite, as a click on it in the window does. Throws SettingError for an
// unknown name or a value parseSettingText refuses.
void setSettingText(Scenario& scenario, std::string_view name, std::string_view text);

}  // namespace linkwright
