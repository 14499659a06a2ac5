/*
 * Runs the same text through the --sweep, --find and --until parsers, each wrapped by
 * refusedOrSound. refusedOrSound treats a StudyInputError as a pass. It turns any other exception,
 * or a non-empty result from the per-parser check, into a failure prefixed with the option's name.
 * checkStudyInputs returns the first failure in the order sweep, find, until.
 */
#include "checks/study_input_check.h"

#include <cmath>
#include <exception>

#include "study/figure_condition.h"
#include "study/study_axis.h"
#include "study/study_input_error.h"
#include "scenario/setting_error.h"
#include "scenario/settings_layer.h"

namespace linkwright::fuzz {

namespace {

std::string checkAxis(std::string_view text) {
  const StudyAxis axis = parseStudyAxis("--sweep", text);
  if (axis.setting == nullptr) return "an axis without a setting";
  if (axis.values.empty() || axis.values.size() > kMaximumStudyPoints) {
    return "an axis of " + std::to_string(axis.values.size()) + " values";
  }
  for (const std::string& value : axis.values) {
    if (value.empty()) return "an empty value";
    try {
      // Each swept value must also pass parseSettingText, so the sweep holds no point that reading
      // the setting's text directly would refuse.
      parseSettingText(*axis.setting, value);
    } catch (const SettingError&) {
      return "a value --set refuses: " + value;
    }
  }
  return "";
}

std::string checkRange(std::string_view text) {
  const SearchRange range = parseSearchRange("--find", text);
  if (range.setting == nullptr || range.setting->kind != SettingKind::kText) {
    return "a search over a setting that is not a number";
  }
  // The negated comparison also rejects NaN bounds and equal bounds, such as a range from 5 to 5.
  if (!std::isfinite(range.low) || !std::isfinite(range.high) || !(range.low < range.high)) {
    return "a search range out of order";
  }
  return "";
}

std::string checkCondition(std::string_view text) {
  const FigureCondition condition = parseFigureCondition("--until", text);
  if (condition.figure == nullptr) return "a condition without a figure";
  if (!std::isfinite(condition.threshold)) return "a threshold that is not finite";
  return "";
}

template <typename Check>
std::string refusedOrSound(const char* what, Check check, std::string_view text) {
  try {
    const std::string broken = check(text);
    return broken.empty() ? "" : std::string(what) + ": " + broken;
  } catch (const StudyInputError&) {
    return "";
  } catch (const std::exception& error) {
    return std::string(what) + ": " + error.what();
  }
}

}  // namespace

std::string checkStudyInputs(std::string_view text) {
  // The list is built before the loop, so all three parsers run on every input, and only the first
  // non-empty result is returned.
  for (const std::string& broken :
       {refusedOrSound("--sweep", checkAxis, text), refusedOrSound("--find", checkRange, text),
        refusedOrSound("--until", checkCondition, text)}) {
    if (!broken.empty()) return broken;
  }
  return "";
}

}  // namespace linkwright::fuzz
