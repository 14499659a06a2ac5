#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace linkwright::testing {

// The kinds of character device a test aims an output at.
enum class DeviceKind {
  kNull,  // takes every write
  kFull,  // refuses every write with "No space left on device"
};

// A character device of the test's own, made inside its temporary folder so
// that no output under test ever reaches the system's /dev/null or /dev/full.
// Making one takes root and a system that lets the node be opened; when
// either is missing there is no path and whyNot() says why, for a skip.
class DeviceNode {
 public:
  // `directory`: the test's own temporary folder; `name`: the node's name there.
  DeviceNode(const std::filesystem::path& directory, const std::string& name, DeviceKind kind);

  // The node, or none when the machine cannot give one.
  const std::optional<std::filesystem::path>& path() const { return path_; }
  const std::string& whyNot() const { return whyNot_; }

 private:
  std::optional<std::filesystem::path> path_;
  std::string whyNot_;
};

}  // namespace linkwright::testing
