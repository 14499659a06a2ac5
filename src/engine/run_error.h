#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "base/message_text.h"

namespace linkwright {

enum class RunErrorKind { kInvalidIndex, kTypeMismatch, kDivisionByZero, kFileError, kOverflow };

// The kind in words, lower case: "invalid index", "type mismatch", ...
std::string_view runErrorKindWords(RunErrorKind kind);

// The one error that stops a run where it arises. Front ends catch it once:
// the window shows what(), the command line prints it and exits with 1.
class RunError : public std::runtime_error {
 public:
  // controlName: the setting at fault ("" for a file error);
  // offendingText: the setting's text, or the file's name for a file error;
  // reason: the system's words for a file error, otherwise empty.
  RunError(RunErrorKind kind, std::string controlName, std::string offendingText,
           std::string reason = {});

  RunErrorKind kind() const { return kind_; }
  const std::string& controlName() const { return controlName_; }
  const std::string& offendingText() const { return offendingText_; }
  // The message without its leading kind, e.g.
  // "Local LAN occupancy (LocalLanOccup) is not a number: \"12abc\"".
  // A setting's text is shown as quotedForMessage gives it; a file name whole.
  const std::string& detail() const { return detail_; }

 private:
  RunErrorKind kind_;
  std::string controlName_;
  std::string offendingText_;
  std::string detail_;
};

}  // namespace linkwright
