#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

namespace linkwright::testing {

// A directory in which creating a file fails with "Permission denied", for
// tests of that fault. A directory's mode does not bind root, so as root it
// falls back on /sys, which refuses new files when mounted; when neither
// works the machine cannot give one, and whyNot() says so for a skip.
class UnwritableDirectory {
 public:
  // `scratch`: an existing directory of the test's own to lock.
  explicit UnwritableDirectory(const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    const fs::path locked = scratch / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    locked_ = locked;
    if (refusesFiles(locked)) {
      path_ = locked;
    } else if (refusesFiles("/sys")) {
      path_ = "/sys";
    }
  }
  ~UnwritableDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(locked_, std::filesystem::perms::owner_all, ignored);
  }
  UnwritableDirectory(const UnwritableDirectory&) = delete;
  UnwritableDirectory& operator=(const UnwritableDirectory&) = delete;

  // The directory, or none when the machine cannot give one.
  const std::optional<std::filesystem::path>& path() const { return path_; }
  std::string whyNot() const {
    return "no directory refuses new files here: directory modes do not bind this user (root) "
           "and /sys does not refuse them (not mounted?)";
  }

 private:
  // Whether creating a file there fails with EACCES; removes a file it made.
  static bool refusesFiles(const std::filesystem::path& directory) {
    const std::string probe = (directory / ".linkwright-write-probe").string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      return false;
    }
    return errno == EACCES;
  }

  std::filesystem::path locked_;
  std::optional<std::filesystem::path> path_;
};

}  // namespace linkwright::testing
