#pragma once

#include <stdexcept>
#include <string>

namespace linkwright {

// A study asked for in a form that cannot be run: the message names the
// option and the text, and front ends report it before any run starts.
class StudyInputError : public std::runtime_error {
 public:
  explicit StudyInputError(const std::string& reason) : std::runtime_error(reason) {}
};

}  // namespace linkwright
