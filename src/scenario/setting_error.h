#pragma once

#include <stdexcept>
#include <string>

namespace linkwright {

// A setting that cannot be taken as given (an unknown name, a value of the
// wrong kind, an unreadable or unwritable scenario file). The message names
// the setting or the file; a front end shows it as it comes.
class SettingError : public std::runtime_error {
 public:
  explicit SettingError(const std::string& reason) : std::runtime_error(reason) {}
};

}  // namespace linkwright
