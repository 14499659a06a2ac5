#pragma once

#include <stdexcept>
#include <string>

namespace linkwright {

// A command line that cannot be run as given: the program prints the reason
// and the usage and exits with status 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& reason) : std::runtime_error(reason) {}
};

}  // namespace linkwright
