/*
 * Writes text straight to a file descriptor with write and writev. Each call loops over short
 * writes and EINTR, so its text goes out in full or the call throws: EPIPE becomes OutputClosed
 * and any other failure becomes OutputError. takeBackPoint and takeBackTo let a caller record
 * where output into a regular file stood and later truncate back to that point. isFile compares
 * device and inode to tell whether the output is a given path.
 */
#include "standard_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace linkwright {

// write may take only part of the text, so the taken prefix is dropped and the loop goes on. A
// zero return would loop forever, so it throws instead.
void StandardOutput::write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fileDescriptor_, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) throw OutputClosed();
      throw OutputError(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    if (written == 0) throw OutputError("cannot write to standard output: nothing written");
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Gathers up to IOV_MAX non-empty pieces into each writev call; `next` and `skip` track what has
// already gone out. For example, with pieces "ab" and "cde", a 3-byte write consumes "ab" and
// leaves skip=1, so the next call starts at "de".
void StandardOutput::write(std::span<const std::string_view> pieces) {
  std::array<::iovec, IOV_MAX> vectors{};
  std::size_t next = 0;
  std::size_t skip = 0;  // of pieces[next], already written
  while (next < pieces.size()) {
    std::size_t count = 0;
    for (std::size_t p = next; p < pieces.size() && count < vectors.size(); ++p) {
      const std::string_view piece = pieces[p].substr(p == next ? skip : 0);
      if (piece.empty()) continue;
      vectors[count++] = {const_cast<char*>(piece.data()), piece.size()};
    }
    // Every piece that is left is empty, so there is nothing more to write.
    if (count == 0) return;
    const ssize_t written = ::writev(fileDescriptor_, vectors.data(), static_cast<int>(count));
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) throw OutputClosed();
      throw OutputError(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    if (written == 0) throw OutputError("cannot write to standard output: nothing written");
    // A short write leaves the rest of its pieces for the next.
    auto left = static_cast<std::size_t>(written);
    while (next < pieces.size() && left >= pieces[next].size() - skip) {
      left -= pieces[next].size() - skip;
      skip = 0;
      ++next;
    }
    skip += left;
  }
}

// Copies the line so that it and its newline go out in one write rather than two.
void StandardOutput::writeLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  write(text);
}

// Refuses anything that is not a regular file, as well as a descriptor opened read-only. Under
// O_APPEND every write lands at the end, so the file's size is the point; otherwise the current
// offset is.
std::optional<::off_t> StandardOutput::takeBackPoint() const {
  struct stat status {};
  if (::fstat(fileDescriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const int flags = ::fcntl(fileDescriptor_, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return std::nullopt;
  if ((flags & O_APPEND) != 0) return status.st_size;
  const ::off_t position = ::lseek(fileDescriptor_, 0, SEEK_CUR);
  if (position < 0) return std::nullopt;
  return position;
}

bool StandardOutput::takeBackTo(::off_t point) {
  // The offset too, as a shell that shares it writes next where this ended.
  return ::ftruncate(fileDescriptor_, point) == 0 &&
         ::lseek(fileDescriptor_, point, SEEK_SET) == point;
}

// Compares the descriptor's device and inode with those of the named path. A path that cannot be
// stat'ed gives false.
bool StandardOutput::isFile(const std::string& path) const {
  struct stat output {};
  struct stat file {};
  return ::fstat(fileDescriptor_, &output) == 0 && ::stat(path.c_str(), &file) == 0 &&
         output.st_dev == file.st_dev && output.st_ino == file.st_ino;
}

}  // namespace linkwright
