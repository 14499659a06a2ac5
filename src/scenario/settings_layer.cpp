/*
 * Turns setting texts from --set and scenario files into checked SettingValue records, collects
 * them per source in a SettingsLayer, and folds the layers into a Scenario. parseSettingAssignment
 * splits NAME=VALUE and passes the value to parseSettingText, which chooses a reading by the
 * setting's kind. The checking helpers throw SettingError naming the setting by label and control
 * name. resolveScenario applies the file layer and then the command-line layer member by member,
 * and afterwards settles each MTU pair as a whole from one layer. setSettingText applies one text
 * to an existing scenario, with the same checks.
 */
#include "scenario/settings_layer.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <type_traits>
#include <variant>

#include "base/message_text.h"
#include "scenario/setting_error.h"

namespace linkwright {

namespace {

// Returns the first value whose setting has this control name, or null; set() keeps one value per
// setting, so at most one can match.
const SettingValue* find(const SettingsLayer& layer, std::string_view name) {
  for (const SettingValue& value : layer.values()) {
    if (value.info->name == name) return &value;
  }
  return nullptr;
}

// A text that findEntry matches selects that catalogue entry; any other text is kept as typed,
// with no entry selected.
ListSetting listSetting(Catalogue catalogue, const std::string& text) {
  if (const auto index = findEntry(catalogue, text)) return ListSetting::entry(catalogue, *index);
  return ListSetting::typed(text);
}

// The value into its member alone; the partner of an MTU box is the caller's.
void apply(Scenario& scenario, const SettingValue& value) {
  // The alternative held in the member pointer picks the field to read: a list member gets the
  // catalogue lookup, a string gets the raw text, a bool gets the checked flag, and any other
  // member type gets the zoom.
  std::visit(
      [&](auto member) {
        using Member = std::remove_reference_t<decltype(scenario.*member)>;
        if constexpr (std::is_same_v<Member, ListSetting>) {
          scenario.*member = listSetting(value.info->catalogue, value.text);
        } else if constexpr (std::is_same_v<Member, std::string>) {
          scenario.*member = value.text;
        } else if constexpr (std::is_same_v<Member, bool>) {
          scenario.*member = value.checked;
        } else {
          scenario.*member = value.zoom;
        }
      },
      value.info->member);
}

// A box of an MTU pair and its partner set opposite, as the window's click
// handler of that box leaves them.
void setPair(Scenario& scenario, const SettingInfo& box, bool checked) {
  // std::get throws std::bad_variant_access unless both boxes' members are bool members, and the
  // partner name must resolve through findSetting.
  scenario.*std::get<bool Scenario::*>(box.member) = checked;
  const SettingInfo* partner = findSetting(box.partner);
  scenario.*std::get<bool Scenario::*>(partner->member) = !checked;
}

std::string quoted(std::string_view text) {
  return quotedForMessage(text);
}

// How a message names a setting: as people know it, then as --set does.
std::string labelled(const SettingInfo& info) {
  return std::string(info.label) + " (" + std::string(info.name) + ")";
}

std::string zoomRefusal(const SettingInfo& info, std::string_view asGiven) {
  return labelled(info) + " takes a whole number from 2 to 200, not " + std::string(asGiven);
}

// A count's text: digits only, within the setting's range.
SettingValue wholeNumberValue(const SettingInfo& info, std::string_view text) {
  // The range and its highest bound are dereferenced without a check, so every whole-number
  // setting needs a closed range in the registry.
  const SettingRange& range = *info.range;
  long long count = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, count);
  // from_chars alone accepts a leading minus and stops early at trailing text; the digit test also
  // refuses signs, blanks and empty text, for example "-3" or " 7".
  const bool digitsOnly = !text.empty() && std::all_of(text.begin(), text.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
  // Overflow shows up as errc::result_out_of_range. The bounds are compared as doubles: with a
  // range of 1 to 100, "0" and "101" are refused and "100" passes.
  if (!digitsOnly || error != std::errc() || stop != end ||
      static_cast<double>(count) < range.lowest || static_cast<double>(count) > *range.highest) {
    throw SettingError(labelled(info) + " takes a whole number from " +
                       std::to_string(static_cast<long long>(range.lowest)) + " to " +
                       std::to_string(static_cast<long long>(*range.highest)) + ", not " +
                       quoted(text));
  }
  // The stored text is rebuilt from the parsed count, so leading zeros drop: "007" is kept as "7".
  return textValue(info, std::to_string(count));
}

}  // namespace

// Replacing in place keeps a setting at the position of its first mention, while the value stored
// is the latest one given.
void SettingsLayer::set(SettingValue value) {
  for (SettingValue& existing : values_) {
    if (existing.info == value.info) {
      existing = std::move(value);
      return;
    }
  }
  values_.push_back(std::move(value));
}

bool SettingsLayer::mentions(std::string_view name) const {
  return find(*this, name) != nullptr;
}

SettingValue checkValue(const SettingInfo& info, bool checked) {
  return SettingValue{&info, {}, checked, 0};
}

// asGiven is used only in the refusal message; parseSettingText passes it already quoted.
SettingValue zoomValue(const SettingInfo& info, long long zoom, std::string_view asGiven) {
  // The scroll bar's range: the window cannot hold any other zoom.
  if (zoom < 2 || zoom > 200) throw SettingError(zoomRefusal(info, asGiven));
  // After the 2 to 200 check, the cast to int cannot overflow.
  return SettingValue{&info, {}, false, static_cast<int>(zoom)};
}

SettingValue textValue(const SettingInfo& info, std::string text) {
  return SettingValue{&info, std::move(text), false, 0};
}

// List texts are stored unchecked here; they are matched against the catalogue only when applied,
// so an unknown entry never throws.
SettingValue parseSettingText(const SettingInfo& info, std::string_view text) {
  switch (info.kind) {
    case SettingKind::kText:
      if (info.wholeNumber) return wholeNumberValue(info, text);
      return textValue(info, std::string(text));
    case SettingKind::kList:
      return textValue(info, std::string(text));
    case SettingKind::kCheck:
      // Only these four spellings are read; "TRUE" or "yes" throws.
      if (text == "1" || text == "true") return checkValue(info, true);
      if (text == "0" || text == "false") return checkValue(info, false);
      throw SettingError(labelled(info) + " takes 0, 1, true or false, not " + quoted(text));
    case SettingKind::kZoom: {
      long long zoom = 0;
      const char* end = text.data() + text.size();
      const auto [stop, error] = std::from_chars(text.data(), end, zoom);
      const bool digitsOnly = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
      });
      // The same digits-only rule as wholeNumberValue, so "+5" and "5.0" are refused before
      // zoomValue checks the range.
      if (!digitsOnly || error != std::errc() || stop != end) {
        throw SettingError(zoomRefusal(info, quoted(text)));
      }
      return zoomValue(info, zoom, quoted(text));
    }
  }
  // Reached only when kind holds a value outside the enumerators handled above.
  throw SettingError("unknown setting " + quoted(info.name));
}

SettingValue parseSettingAssignment(std::string_view assignment) {
  const auto equals = assignment.find('=');
  // The split is at the first '=', so the value may itself contain '=': "A=b=c" gives the name A
  // and the value "b=c". An empty name, as in "=5", is refused.
  if (equals == std::string_view::npos || equals == 0) {
    throw SettingError("--set takes NAME=VALUE, not " + quoted(assignment));
  }
  const std::string_view name = assignment.substr(0, equals);
  const SettingInfo* info = findSetting(name);
  if (info == nullptr) {
    throw SettingError("unknown setting " + quoted(name) + " in --set " + quoted(assignment));
  }
  return parseSettingText(*info, assignment.substr(equals + 1));
}

Scenario resolveScenario(const SettingsLayer& file, const SettingsLayer& commandLine) {
  Scenario scenario;
  for (const SettingsLayer* layer : {&file, &commandLine}) {
    for (const SettingValue& value : layer->values()) {
      // Boxes that have a partner are skipped here and settled below, one pair at a time.
      if (value.info->partner.empty()) apply(scenario, value);
    }
  }
  // Each pair is visited once, through its deciding box. The layer is taken whole: if the command
  // line names either box, the file's values for that pair are ignored. Example: the file sets the
  // deciding box and the command line sets only the partner to true; the command line wins, and
  // the deciding box becomes false.
  for (const SettingInfo& box : allSettings()) {
    if (!box.decidesPair) continue;
    const bool onCommandLine = commandLine.mentions(box.name) || commandLine.mentions(box.partner);
    const SettingsLayer& layer = onCommandLine ? commandLine : file;
    if (const SettingValue* decider = find(layer, box.name)) {
      setPair(scenario, box, decider->checked);
    } else if (const SettingValue* other = find(layer, box.partner)) {
      setPair(scenario, *other->info, other->checked);
    }
  }
  return scenario;
}

void setSettingText(Scenario& scenario, std::string_view name, std::string_view text) {
  const SettingInfo* info = findSetting(name);
  if (info == nullptr) throw SettingError("unknown setting " + quoted(name));
  const SettingValue value = parseSettingText(*info, text);
  // Unlike resolveScenario, any box of a pair sets its partner to the opposite here, whichever box
  // decides.
  if (info->partner.empty()) {
    apply(scenario, value);
  } else {
    setPair(scenario, *info, value.checked);
  }
}

}  // namespace linkwright
