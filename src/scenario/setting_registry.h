#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "scenario/catalogue.h"
#include "scenario/scenario.h"

namespace linkwright {

enum class SettingKind { kList, kText, kCheck, kZoom };

// The values that make sense for a number setting. Runs take any text, so
// nothing enforces it; it is there for telling a user about odd values.
struct SettingRange {
  double lowest = 0;
  bool lowestIncluded = true;     // false: only values above `lowest`
  std::optional<double> highest;  // included; none: no upper bound
};

// How a run reads a text setting's number: strictly (a text that is not a
// number stops the run), by its leading number (the rest is ignored, no
// number reads as 0), or both (the strict reading in one place, the leading
// one in another).
enum class NumberRule { kNone, kStrict, kLeading, kStrictAndLeading };

// Where a setting's value lives in a Scenario; the alternative follows the
// kind: list, text, check, zoom.
using ScenarioMember = std::variant<ListSetting Scenario::*, std::string Scenario::*,
                                    bool Scenario::*, int Scenario::*>;

// One setting: everything the front ends, files and messages know of it.
// Its opening value is not here but in Scenario{}, read through `member`.
struct SettingInfo {
  std::string_view name;   // the control name: key of --set and of files
  std::string_view label;  // how a user knows it, e.g. "Local LAN occupancy"
  SettingKind kind = SettingKind::kText;
  std::string_view unit;  // e.g. "%", "ms", "s"; "" when it has none
  Catalogue catalogue;    // empty unless kind is kList
  ScenarioMember member;
  std::optional<SettingRange> range;  // text and zoom settings
  // MTU boxes: the other box of the pair, which the window keeps opposite.
  std::string_view partner;
  bool decidesPair = false;             // the "MTU Size 500" box of a pair
  std::string_view help;                // one line on what it does, for people
  NumberRule rule = NumberRule::kNone;  // text settings
  // What the model does with a number below or above `range`, for warnings.
  std::string_view belowRange;
  std::string_view aboveRange;
  // A count: --set, files and studies take whole numbers only.
  bool wholeNumber = false;
};

// Every setting once, in the order of the window's groups.
std::span<const SettingInfo> allSettings();

// The setting of that control name, or nullptr.
const SettingInfo* findSetting(std::string_view name);

// The setting a Scenario member holds; every member has one.
const SettingInfo& settingOf(ScenarioMember member);

// Its control name, for messages that name a setting the way the user set it.
inline std::string_view settingName(ScenarioMember member) {
  return settingOf(member).name;
}

// The kind in one word for people: "list", "text", "check", "zoom".
std::string_view settingKindWord(SettingKind kind);

// The value of a setting in the form --set takes it: a list's text, a text
// as it stands, "1" or "0" for a check, the zoom's number.
std::string settingValueText(const Scenario& scenario, const SettingInfo& setting);

// The value the window opens with, in the same form.
std::string openingValueText(const SettingInfo& setting);

}  // namespace linkwright
