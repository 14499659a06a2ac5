/*
 * Turns a scenario's values into warnings for people, one setting at a time, from each registry
 * row's range, number rule, catalogue and out-of-range texts. A list gets a near-miss entry
 * suggestion; a text with a number rule gets how its text reads and whether its number lies
 * outside the range; calls also gets its fit on the shared links. Each message is prefixed with
 * the label and control name.
 */
#include "scenario/setting_warning.h"

#include <type_traits>
#include <variant>

#include "base/message_text.h"
#include "base/shortest_number_text.h"
#include "scenario/entry_suggestion.h"
#include "scenario/number_parsing.h"
#include "scenario/shared_access_load.h"

namespace linkwright {

namespace {

std::string withUnit(double value, std::string_view unit) {
  return shortestNumberText(value) + (unit.empty() ? "" : " " + std::string(unit));
}

// "150 lies outside 0 to 100 %: <what the model does>", or "" when in range.
std::string rangeProblem(const SettingInfo& setting, double value) {
  const SettingRange& range = *setting.range;
  // With lowestIncluded false the lowest value itself counts as below, so a kAboveZero interval of
  // 0 gives "0 is not above 0 s" plus the belowRange text. Likewise 150 against kPercent gives
  // "150 lies outside 0 to 100 %" plus the aboveRange text.
  const bool below = range.lowestIncluded ? value < range.lowest : value <= range.lowest;
  const bool above = range.highest && value > *range.highest;
  if (!below && !above) return {};
  std::string text = shortestNumberText(value);
  if (range.highest) {
    text += " lies outside " + shortestNumberText(range.lowest) + " to " +
            withUnit(*range.highest, setting.unit);
  } else if (range.lowestIncluded) {
    text += " lies below " + withUnit(range.lowest, setting.unit);
  } else {
    text += " is not above " + withUnit(range.lowest, setting.unit);
  }
  return text + ": " + std::string(below ? setting.belowRange : setting.aboveRange);
}

// Strict rules check the range against the strict value, and the leading rule against the leading
// one. For kStrictAndLeading, a leading number that differs from the strict one is reported as
// well.
std::string numberWarning(const SettingInfo& setting, const std::string& text, char separator) {
  const std::string shown = quotedForMessage(text);
  double value = 0;
  std::string partly;
  if (setting.rule == NumberRule::kStrict || setting.rule == NumberRule::kStrictAndLeading) {
    const ParsedNumber strict = parseStrictNumber(text, separator);
    // The run stops on it with its own error.
    if (strict.status != ParsedNumber::Status::kOk) return {};
    value = strict.value;
    if (setting.rule == NumberRule::kStrictAndLeading) {
      const ParsedNumber leading = parseLeadingNumber(text);
      if (leading.status == ParsedNumber::Status::kOk && leading.value != value) {
        partly =
            shown + " is read as " + shortestNumberText(leading.value) + " for the nominal delay";
      }
    }
  } else {
    const ParsedNumber leading = parseLeadingNumber(text);
    if (leading.status != ParsedNumber::Status::kOk) return {};
    value = leading.value;
    // When the whole text is not a strict number, the message names the number the run takes from
    // its start.
    if (parseStrictNumber(text).status != ParsedNumber::Status::kOk) {
      partly = shown + " is read as " + shortestNumberText(value);
    }
  }
  const std::string outside = rangeProblem(setting, value);
  if (partly.empty()) return outside;
  return outside.empty() ? partly : partly + "; " + outside;
}

std::string listWarning(const SettingInfo& setting, const ListSetting& list) {
  // The first catalogue entry that loosely matches the typed text is suggested; no match means no
  // warning.
  if (list.selected) return {};
  for (const CatalogueEntry& entry : setting.catalogue) {
    if (matchesEntryLoosely(entry.text, list.text)) {
      return quotedForMessage(list.text) + " is not an entry; did you mean \"" +
             std::string(entry.text) + "\"?";
    }
  }
  return {};
}

}  // namespace

std::string settingWarning(const SettingInfo& setting, const Scenario& scenario,
                           char decimalSeparator) {
  std::string problem;
  if (const auto* list = std::get_if<ListSetting Scenario::*>(&setting.member)) {
    problem = listWarning(setting, scenario.**list);
  } else if (const auto* text = std::get_if<std::string Scenario::*>(&setting.member)) {
    if (setting.rule != NumberRule::kNone) {
      problem = numberWarning(setting, scenario.**text, decimalSeparator);
    }
  }
  // The calls are in range but may not fit the links they share.
  if (problem.empty() && setting.member == ScenarioMember(&Scenario::calls)) {
    // This is consulted only when calls has no problem of its own, so each setting gives at most
    // one message.
    problem = callsOverfillProblem(scenario, decimalSeparator);
  }
  if (problem.empty()) return {};
  return std::string(setting.label) + " (" + std::string(setting.name) + "): " + problem;
}

// Each warning keeps a pointer into the static table, which stays valid for as long as the program
// runs.
std::vector<SettingWarning> settingWarnings(const Scenario& scenario, char decimalSeparator) {
  std::vector<SettingWarning> warnings;
  for (const SettingInfo& setting : allSettings()) {
    std::string message = settingWarning(setting, scenario, decimalSeparator);
    if (!message.empty()) warnings.push_back({&setting, std::move(message)});
  }
  return warnings;
}

}  // namespace linkwright
