/*
 * Reads a file in 64 KiB pieces, folding every byte into a 64-bit FNV-1a hash and counting its
 * length; returns the digest text, or the errno of a failed open or read.
 */
#include "base/file_digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace linkwright {

std::variant<FileDigest, int> fileDigest(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // FNV-1a over 64 bits: short to write, and any changed byte changes it.
  std::uint64_t hash = 0xcbf29ce484222325u;
  FileDigest digest;
  std::vector<unsigned char> buffer(1 << 16);
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A read interrupted by a signal is retried rather than reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      hash ^= buffer[static_cast<std::size_t>(i)];
      hash *= 0x100000001b3u;
    }
    digest.bytes += static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  char hex[17];
  // %016llx zero-pads, so the text always has 16 hex digits.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  digest.text = std::string("fnv1a64:") + hex;
  return digest;
}

}  // namespace linkwright
