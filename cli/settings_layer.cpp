/*
 * Turns `--set NAME=VALUE` text into checked setting values, keeps each source's values in a
 * SettingsLayer, and folds a scenario-file layer and a command-line layer into one Scenario.
 * parseSettingAssignment looks the name up with findSetting and hands the text to textValue,
 * checkValue or zoomValue according to the setting's kind. resolveScenario applies the file layer
 * and then the command line through a table that binds control names to Scenario members, so a
 * command-line value overwrites a file value. The MTU check boxes are left out of that pass and
 * are settled afterwards, one pair at a time. settingValueText reads the same table the other way,
 * giving a member's value in the form --set takes.
 */
#include "settings_layer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <type_traits>
#include <variant>

#include "engine/run_error.h"
#include "usage_error.h"

namespace linkwright {

namespace {

using ScenarioField = std::variant<ListSetting Scenario::*, std::string Scenario::*,
                                   bool Scenario::*, int Scenario::*>;

// Pairs a control name with the Scenario member it sets. The variant alternative that is held
// decides how apply converts a SettingValue and how settingValueText prints the member.
struct FieldBinding {
  std::string_view name;
  ScenarioField field;
};

// Built once, on the first call, as a function-local static. The array's size must match the 26
// entries: a longer list does not compile. A name missing from the table is ignored by apply, and
// settingValueText gives empty text for it.
const std::array<FieldBinding, 26>& fieldBindings() {
  static const std::array<FieldBinding, 26> bindings{{
      {"LocalLan", &Scenario::localLanType},
      {"LocalLanOccup", &Scenario::localLanOccupancyPct},
      {"LocalDuplex", &Scenario::localLanDuplexMismatch},
      {"LocalLink", &Scenario::localAccessLinkType},
      {"LocalAccOccup", &Scenario::localAccessOccupancyPct},
      {"LocalQoSControl", &Scenario::localAccessQos},
      {"Check1", &Scenario::localMtu500},
      {"Check2", &Scenario::localMtu1500},
      {"Base_Delay", &Scenario::coreDelayMs},
      {"Jitter", &Scenario::coreJitterMs},
      {"CoreLossRate", &Scenario::coreLossPct},
      {"routeflap", &Scenario::routeFlapStep},
      {"routeflapinterval", &Scenario::routeFlapIntervalS},
      {"linkfail", &Scenario::linkFailureDuration},
      {"linkfailinterval", &Scenario::linkFailureIntervalS},
      {"RemoteLink", &Scenario::remoteAccessLinkType},
      {"RemoteAccOccup", &Scenario::remoteAccessOccupancyPct},
      {"RemoteQoSControl", &Scenario::remoteAccessQos},
      {"Check3", &Scenario::remoteMtu500},
      {"Check4", &Scenario::remoteMtu1500},
      {"RemoteLAN", &Scenario::remoteLanType},
      {"RemoteLanOccup", &Scenario::remoteLanOccupancyPct},
      {"RemoteDuplex", &Scenario::remoteLanDuplexMismatch},
      {"codectype", &Scenario::codec},
      {"jitterbuff", &Scenario::jitterBuffer},
      {"hscale", &Scenario::zoom},
  }};
  return bindings;
}

// The two boxes of one side's MTU choice. resolveScenario always sets them as opposites, so
// whenever a layer mentions either box, exactly one of the pair ends up true.
struct MtuPair {
  std::string_view box500;
  std::string_view box1500;
  bool Scenario::*field500;
  bool Scenario::*field1500;
};

constexpr std::array<MtuPair, 2> kMtuPairs{{
    {"Check1", "Check2", &Scenario::localMtu500, &Scenario::localMtu1500},
    {"Check3", "Check4", &Scenario::remoteMtu500, &Scenario::remoteMtu1500},
}};

// Lets the first pass of resolveScenario skip these four boxes, so that only the pair logic
// decides them.
bool isMtuBox(std::string_view name) {
  return std::any_of(kMtuPairs.begin(), kMtuPairs.end(), [name](const MtuPair& pair) {
    return pair.box500 == name || pair.box1500 == name;
  });
}

// Linear scan. SettingsLayer::set keeps one value per name, so there is at most one match.
const SettingValue* find(const SettingsLayer& layer, std::string_view name) {
  for (const SettingValue& value : layer.values()) {
    if (value.info.name == name) return &value;
  }
  return nullptr;
}

// Keeps the catalogue entry when findEntry matches the text. Otherwise it keeps the text as typed,
// with no entry selected.
ListSetting listSetting(Catalogue catalogue, const std::string& text) {
  if (const auto index = findEntry(catalogue, text)) return ListSetting::entry(catalogue, *index);
  return ListSetting::typed(text);
}

// The visit dispatches at compile time on the member's type. A ListSetting member gets a catalogue
// lookup of the text, a string member gets the text, a bool member gets `checked`, and any int
// member gets `zoom`. A value whose name has no binding changes nothing.
void apply(Scenario& scenario, const SettingValue& value) {
  for (const FieldBinding& binding : fieldBindings()) {
    if (binding.name != value.info.name) continue;
    std::visit(
        [&](auto member) {
          using Member = std::remove_reference_t<decltype(scenario.*member)>;
          if constexpr (std::is_same_v<Member, ListSetting>) {
            scenario.*member = listSetting(value.info.catalogue, value.text);
          } else if constexpr (std::is_same_v<Member, std::string>) {
            scenario.*member = value.text;
          } else if constexpr (std::is_same_v<Member, bool>) {
            scenario.*member = value.checked;
          } else {
            scenario.*member = value.zoom;
          }
        },
        binding.field);
    // Names in the table are unique, so the search stops at the first match.
    return;
  }
}

std::string quoted(std::string_view text) {
  return quotedForMessage(text);
}

}  // namespace

// A repeated name replaces the earlier value in its original position. For example, --set A=1
// --set B=2 --set A=3 leaves [A=3, B=2].
void SettingsLayer::set(SettingValue value) {
  for (SettingValue& existing : values_) {
    if (existing.info.name == value.info.name) {
      existing = std::move(value);
      return;
    }
  }
  values_.push_back(std::move(value));
}

bool SettingsLayer::mentions(std::string_view name) const {
  return find(*this, name) != nullptr;
}

// Only `checked` carries meaning here: the text stays empty and zoom stays 0.
SettingValue checkValue(const SettingInfo& info, bool checked) {
  SettingValue value{info, {}, checked, 0};
  return value;
}

SettingValue zoomValue(const SettingInfo& info, long long zoom, std::string_view asGiven) {
  // The scroll bar's range: the window cannot hold any other zoom.
  if (zoom < 2 || zoom > 200) {
    throw UsageError(std::string(info.name) + " takes a whole number from 2 to 200, not " +
                     std::string(asGiven));
  }
  // The narrowing cast cannot lose anything, because the range check above holds the value between
  // 2 and 200.
  return SettingValue{info, {}, false, static_cast<int>(zoom)};
}

SettingValue textValue(const SettingInfo& info, std::string text) {
  return SettingValue{info, std::move(text), false, 0};
}

// Splits at the first '=', so the value itself may contain '='. "=x" is refused because its name
// is empty, while "A=" gives empty value text.
SettingValue parseSettingAssignment(std::string_view assignment) {
  const auto equals = assignment.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    throw UsageError("--set takes NAME=VALUE, not " + quoted(assignment));
  }
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view text = assignment.substr(equals + 1);
  const auto info = findSetting(name);
  if (!info) {
    throw UsageError("unknown setting " + quoted(name) + " in --set " + quoted(assignment));
  }
  // List and text settings are taken as text here. A list's text is matched to its catalogue only
  // later, in resolveScenario.
  switch (info->kind) {
    case SettingKind::kList:
    case SettingKind::kText:
      return textValue(*info, std::string(text));
    case SettingKind::kCheck:
      if (text == "1" || text == "true") return checkValue(*info, true);
      if (text == "0" || text == "false") return checkValue(*info, false);
      throw UsageError(std::string(name) + " takes 0, 1, true or false, not " + quoted(text));
    case SettingKind::kZoom: {
      long long zoom = 0;
      const char* end = text.data() + text.size();
      const auto [stop, error] = std::from_chars(text.data(), end, zoom);
      // from_chars alone would accept a leading '-'. The digits-only test also refuses "-5", "+5"
      // and " 5". "050" is accepted as 50. A number too large for long long makes from_chars
      // report an error.
      const bool digitsOnly = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
      });
      if (!digitsOnly || error != std::errc() || stop != end) {
        throw UsageError(std::string(name) + " takes a whole number from 2 to 200, not " +
                         quoted(text));
      }
      return zoomValue(*info, zoom, quoted(text));
    }
  }
  // Reached only when the kind holds a value outside the enumerators handled above.
  throw UsageError("unknown setting " + quoted(name));
}

// Starts from a default-built Scenario, so any setting that neither layer mentions keeps its
// default.
Scenario resolveScenario(const SettingsLayer& file, const SettingsLayer& commandLine) {
  Scenario scenario;
  for (const SettingsLayer* layer : {&file, &commandLine}) {
    for (const SettingValue& value : layer->values()) {
      if (!isMtuBox(value.info.name)) apply(scenario, value);
    }
  }
  // Each pair is taken whole from one layer. For example, the file gives Check1=1 and the command
  // line gives Check2=0: the command line is chosen, it has no Check1, so mtu1500 becomes false
  // and mtu500 true. When neither layer mentions the pair, the defaults stay.
  for (const MtuPair& pair : kMtuPairs) {
    const bool onCommandLine =
        commandLine.mentions(pair.box500) || commandLine.mentions(pair.box1500);
    const SettingsLayer& layer = onCommandLine ? commandLine : file;
    if (const SettingValue* box500 = find(layer, pair.box500)) {
      scenario.*pair.field500 = box500->checked;
      scenario.*pair.field1500 = !box500->checked;
    } else if (const SettingValue* box1500 = find(layer, pair.box1500)) {
      // The window's handler of the 1500 box sets its partner opposite.
      scenario.*pair.field1500 = box1500->checked;
      scenario.*pair.field500 = !box1500->checked;
    }
  }
  return scenario;
}

// Returns empty text for a name not in the table. A bool gives "1" or "0" and a zoom its decimal
// number, both of which parseSettingAssignment accepts back.
std::string settingValueText(const Scenario& scenario, std::string_view name) {
  for (const FieldBinding& binding : fieldBindings()) {
    if (binding.name != name) continue;
    return std::visit(
        [&](auto member) -> std::string {
          const auto& value = scenario.*member;
          using Member = std::remove_cvref_t<decltype(value)>;
          if constexpr (std::is_same_v<Member, ListSetting>) {
            return value.text;
          } else if constexpr (std::is_same_v<Member, std::string>) {
            return value;
          } else if constexpr (std::is_same_v<Member, bool>) {
            return value ? "1" : "0";
          } else {
            return std::to_string(value);
          }
        },
        binding.field);
  }
  return {};
}

}  // namespace linkwright
