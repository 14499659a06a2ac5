/*
 * Builds a run error's text: the capitalised kind words, then a message that names the setting by
 * its registry label and control name and quotes the offending text. For list settings it also
 * offers the catalogue's entries with a suggestion; file errors name the file and the reason.
 */
#include "engine/run_error.h"

#include <cctype>

#include "scenario/entry_suggestion.h"
#include "scenario/setting_registry.h"

namespace linkwright {

namespace {

// Unknown names stay bare; known ones read as the label followed by the control name in
// parentheses.
std::string settingLabel(const std::string& controlName) {
  const SettingInfo* info = findSetting(controlName);
  if (info == nullptr) return controlName;
  return std::string(info->label) + " (" + controlName + ")";
}

// What the user could have chosen instead, for a list setting.
std::string entryHelp(const std::string& controlName, const std::string& typedText) {
  // Empty for unknown settings and those without a catalogue, so the message ends after the quoted
  // text.
  const SettingInfo* info = findSetting(controlName);
  if (info == nullptr || info->catalogue.empty()) return {};
  return "; " + entriesAndSuggestion(info->catalogue, typedText);
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string describe(RunErrorKind kind, const std::string& controlName,
                     const std::string& offendingText, const std::string& reason) {
  switch (kind) {
    case RunErrorKind::kInvalidIndex:
      return settingLabel(controlName) +
             " has no entry selected: " + quotedForMessage(offendingText) +
             entryHelp(controlName, offendingText);
    case RunErrorKind::kTypeMismatch:
      return settingLabel(controlName) + " is not a number: " + quotedForMessage(offendingText);
    case RunErrorKind::kDivisionByZero:
      return settingLabel(controlName) +
             " makes a divisor zero: " + quotedForMessage(offendingText);
    case RunErrorKind::kOverflow:
      return settingLabel(controlName) + " is out of range: " + quotedForMessage(offendingText);
    // controlName plays no part here; the reason follows a colon only when it is not empty.
    case RunErrorKind::kFileError:
      // The whole name: a cut path would not say which file.
      return "cannot write " + quoted(offendingText) + (reason.empty() ? "" : ": " + reason);
  }
  // Reached for a kind no case handles, which gives an empty description.
  return {};
}

std::string capitalised(std::string_view words) {
  std::string text(words);
  // std::toupper takes the character as unsigned char, because a negative char value is undefined
  // for it.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::string_view runErrorKindWords(RunErrorKind kind) {
  switch (kind) {
    case RunErrorKind::kInvalidIndex:
      return "invalid index";
    case RunErrorKind::kTypeMismatch:
      return "type mismatch";
    case RunErrorKind::kDivisionByZero:
      return "division by zero";
    case RunErrorKind::kFileError:
      return "file error";
    case RunErrorKind::kOverflow:
      return "overflow";
  }
  return "error";
}

// The base is initialised before the members, so its message is built from the parameters before
// they are moved from; detail_ repeats the description without the kind prefix.
RunError::RunError(RunErrorKind kind, std::string controlName, std::string offendingText,
                   std::string reason)
    : std::runtime_error(capitalised(runErrorKindWords(kind)) + ": " +
                         describe(kind, controlName, offendingText, reason)),
      kind_(kind),
      controlName_(std::move(controlName)),
      offendingText_(std::move(offendingText)),
      detail_(describe(kind_, controlName_, offendingText_, reason)) {}

}  // namespace linkwright
