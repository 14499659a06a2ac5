#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace linkwright {

// A file's length and a digest of its bytes: enough to tell two inputs
// apart, not to guard against anyone forging one.
struct FileDigest {
  std::uint64_t bytes = 0;
  std::string text;  // "fnv1a64:" and 16 lower-case hex digits
};

// Reads `path` whole; the digest, or the errno of the failure.
std::variant<FileDigest, int> fileDigest(const std::string& path);

}  // namespace linkwright
