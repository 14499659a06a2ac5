#include "base/file_writing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <optional>
#include <system_error>
#include <utility>

namespace linkwright {

namespace {

// As many links as the kernel follows before it gives ELOOP.
constexpr int kMostLinksFollowed = 40;
// Leaves room in a 255-byte name for the marks around it.
constexpr std::size_t kLongestNamePart = 200;

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> finalLinkTarget(std::string path) {
  for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ::ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return path;
    target.resize(static_cast<std::size_t>(length));
    path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
  }
  errno = ELOOP;
  return std::nullopt;
}

namespace {

int openWithRetry(const std::string& path, int flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Threads of one process writing beside one target each get their own name.
std::atomic<unsigned> temporaryCount{0};

}  // namespace

int writeAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ::ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

std::string fileErrorReason(int errorNumber) {
  return std::generic_category().message(errorNumber);
}

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
  discard();
}

int FileReplacement::open() {
  discard();
  const std::optional<std::string> target = finalLinkTarget(path_);
  if (!target) return errno;
  target_ = *target;
  struct stat status {};
  const bool exists = ::stat(target_.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) return EISDIR;
  if (exists && !S_ISREG(status.st_mode)) {
    // A device or a pipe: there is nothing to put in its place.
    const int fd = openWithRetry(path_, O_WRONLY | O_TRUNC);
    if (fd < 0) return errno;
    fd_ = fd;
    return 0;
  }
  const std::string directory = directoryOf(target_);
  const std::string name = nameOf(target_).substr(0, kLongestNamePart);
  for (;;) {
    // Hidden, and named after the target and this process, so that one left
    // by a killed process is found beside the file it was meant to replace.
    const std::string temporary = directory + "/." + name + "." + std::to_string(::getpid()) + "-" +
                                  std::to_string(temporaryCount++) + ".part";
    if (const int error = mark_.mark(temporary); error != 0) return error;
    int fd = -1;
    int error = 0;
    {
      const PartialFileMaking making;
      fd = openWithRetry(temporary, O_WRONLY | O_CREAT | O_EXCL);
      error = errno;
    }
    if (fd < 0) {
      mark_.release();
      if (error == EEXIST) continue;
      return error;
    }
    // The file it replaces keeps its permissions.
    if (exists) (void)::fchmod(fd, status.st_mode & 07777);
    fd_ = fd;
    temporary_ = temporary;
    return 0;
  }
}

int FileReplacement::write(std::string_view text) {
  if (fd_ < 0) return EBADF;
  return writeAll(fd_, text);
}

int FileReplacement::restart() {
  if (fd_ < 0) return EBADF;
  if (temporary_.empty()) return 0;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return errno;
  return 0;
}

int FileReplacement::commit() {
  if (fd_ < 0) return EBADF;
  int error = 0;
  // Synced before the rename, so that after a crash the name holds either
  // the old text or the whole new one.
  if (!temporary_.empty() && ::fsync(fd_) != 0) error = errno;
  // The descriptor is released whatever happens: a failed close is never
  // retried.
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR && error == 0) error = errno;
  if (temporary_.empty()) return error;
  if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary_.c_str());
  }
  mark_.release();
  temporary_.clear();
  return error;
}

void FileReplacement::discard() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    mark_.release();
    temporary_.clear();
  }
}

int replaceFileContents(const std::string& path, std::string_view text) {
  FileReplacement file(path);
  if (const int error = file.open(); error != 0) return error;
  if (const int error = file.write(text); error != 0) return error;
  return file.commit();
}

}  // namespace linkwright
