/*
 * Thin POSIX wrappers that open a file for writing and write a whole buffer, retrying calls
 * interrupted by signals.
 */
#include "output/file_writing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace linkwright {

int openForWriting(const std::string& path) {
  int fd = -1;
  do {
    // The 0666 mode is narrowed by the process umask.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int writeAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ::ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing is reported as ENOSPC rather than retried.
    if (written == 0) return ENOSPC;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace linkwright
