#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scenario/scenario.h"
#include "scenario/setting_info.h"

namespace linkwright {

// One setting's value as a source gives it, already checked against its kind.
struct SettingValue {
  SettingInfo info;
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

// The value of `--set NAME=VALUE`. Throws UsageError for a text without "=",
// an unknown name, a check other than 0, 1, true or false, and a zoom that is
// not a whole number from 2 to 200.
SettingValue parseSettingAssignment(std::string_view assignment);

// The checks shared by every source of settings; throw UsageError naming the
// setting and the value.
SettingValue checkValue(const SettingInfo& info, bool checked);
SettingValue zoomValue(const SettingInfo& info, long long zoom, std::string_view asGiven);
SettingValue textValue(const SettingInfo& info, std::string text);

// The window's opening values with `file` on top and `commandLine` on top of
// that. A list text that names no catalogue entry exactly is kept as typed
// text with no entry selected. Each MTU pair is taken whole from the upper
// layer that mentions either of its boxes; within it the "MTU Size 500" box
// decides when both are given, and the other box is its opposite.
Scenario resolveScenario(const SettingsLayer& file, const SettingsLayer& commandLine);

// The value of a setting in the form --set takes it: a list's text, a text
// as it stands, "1" or "0" for a check, the zoom's number.
std::string settingValueText(const Scenario& scenario, std::string_view name);

}  // namespace linkwright
