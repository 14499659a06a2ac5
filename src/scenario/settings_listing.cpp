#include "scenario/settings_listing.h"

#include "scenario/message_text.h"
#include "scenario/setting_registry.h"
#include "scenario/shortest_number_text.h"

namespace linkwright {

namespace {

std::string rangeText(const SettingInfo& info) {
  if (!info.range) return "-";
  const SettingRange& range = *info.range;
  const std::string unit = info.unit.empty() ? "" : " " + std::string(info.unit);
  if (range.highest) {
    return shortestNumberText(range.lowest) + " to " + shortestNumberText(*range.highest) + unit;
  }
  if (range.lowestIncluded) return shortestNumberText(range.lowest) + unit + " or more";
  return "above " + shortestNumberText(range.lowest) + unit;
}

std::string_view ruleWords(NumberRule rule) {
  switch (rule) {
    case NumberRule::kNone:
      return "";
    case NumberRule::kStrict:
      return "the whole text as a number; any other text stops the run";
    case NumberRule::kLeading:
      return "its leading number; the rest is ignored, no number reads as 0";
    case NumberRule::kStrictAndLeading:
      return "the whole text as a number for the fixed delay, its leading number for the "
             "nominal delay";
  }
  return "";
}

}  // namespace

std::string settingsListing() {
  std::string text;
  for (const SettingInfo& info : allSettings()) {
    text += std::string(info.name) + "  " + std::string(info.label) + '\n';
    text += "  kind: " + std::string(settingKindWord(info.kind));
    if (!info.unit.empty()) text += "  unit: " + std::string(info.unit);
    if (info.range) text += "  range: " + rangeText(info);
    text += "  opening value: " + quotedForMessage(openingValueText(info)) + '\n';
    if (info.kind == SettingKind::kList) {
      text += "  entries:";
      for (std::size_t i = 0; i < info.catalogue.size(); ++i) {
        text += std::string(i == 0 ? " " : " | ") + std::string(info.catalogue[i].text);
      }
      text += '\n';
    }
    if (info.rule != NumberRule::kNone)
      text += "  read as: " + std::string(ruleWords(info.rule)) + '\n';
    text += "  " + std::string(info.help) + '\n';
  }
  return text;
}

}  // namespace linkwright
