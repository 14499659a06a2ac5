#include "engine/run_error.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "scenario/setting_info.h"

namespace linkwright {

namespace {

std::string settingLabel(const std::string& controlName) {
  const auto info = findSetting(controlName);
  if (!info) return controlName;
  return std::string(info->caption) + " (" + controlName + ")";
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A control character would break the one-line message or drive the terminal.
void appendShown(std::string& shown, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\n') {
    shown += "\\n";
  } else if (c == '\t') {
    shown += "\\t";
  } else if (c == '\r') {
    shown += "\\r";
  } else if (byte < 0x20 || byte == 0x7f) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
    shown += escaped;
  } else {
    shown += c;
  }
}

std::string describe(RunErrorKind kind, const std::string& controlName,
                     const std::string& offendingText, const std::string& reason) {
  switch (kind) {
    case RunErrorKind::kInvalidIndex:
      return settingLabel(controlName) +
             " has no entry selected: " + quotedForMessage(offendingText);
    case RunErrorKind::kTypeMismatch:
      return settingLabel(controlName) + " is not a number: " + quotedForMessage(offendingText);
    case RunErrorKind::kDivisionByZero:
      return settingLabel(controlName) +
             " makes a divisor zero: " + quotedForMessage(offendingText);
    case RunErrorKind::kOverflow:
      return settingLabel(controlName) + " is out of range: " + quotedForMessage(offendingText);
    case RunErrorKind::kFileError:
      // The whole name: a cut path would not say which file.
      return "cannot write " + quoted(offendingText) + (reason.empty() ? "" : ": " + reason);
  }
  return {};
}

std::string capitalised(std::string_view words) {
  std::string text(words);
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::string quotedForMessage(std::string_view text) {
  std::string shown = "\"";
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!isContinuationByte(text[at])) {
      if (characters == kShownTextCharacters) {
        const auto total =
            std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); });
        return shown + "...\" (" + std::to_string(total) + " characters)";
      }
      ++characters;
    }
    appendShown(shown, text[at]);
  }
  return shown + "\"";
}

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

RunError::RunError(RunErrorKind kind, std::string controlName, std::string offendingText,
                   std::string reason)
    : std::runtime_error(capitalised(runErrorKindWords(kind)) + ": " +
                         describe(kind, controlName, offendingText, reason)),
      kind_(kind),
      controlName_(std::move(controlName)),
      offendingText_(std::move(offendingText)),
      detail_(describe(kind_, controlName_, offendingText_, reason)) {}

}  // namespace linkwright
