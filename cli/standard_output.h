#pragma once

#include <sys/types.h>

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace linkwright {

// The output could not be written: a closed pipe, a full disk.
class OutputError : public std::runtime_error {
 public:
  explicit OutputError(const std::string& reason) : std::runtime_error(reason) {}
};

// The reader of standard output went away (a closed pipe, as `| head`
// leaves): not a failure of the program, which ends quietly.
class OutputClosed : public OutputError {
 public:
  OutputClosed() : OutputError("standard output was closed") {}
};

// Text written straight to a file descriptor, each call in full at once, so a
// run that stops later leaves the earlier lines printed. Throws OutputError
// when the descriptor does not take the text, OutputClosed for a closed pipe.
class StandardOutput {
 public:
  explicit StandardOutput(int fileDescriptor = 1) : fileDescriptor_(fileDescriptor) {}

  void write(std::string_view text);
  // The pieces one after another, gathered into as few writes as can be.
  void write(std::span<const std::string_view> pieces);
  void writeLine(std::string_view line);

  // Where the next byte goes when the output is a regular file that can be
  // cut back to there (its end under O_APPEND); none for a pipe, a terminal
  // or a device.
  std::optional<::off_t> takeBackPoint() const;
  // Drops what was written after `point` and writes there next; false (with
  // errno) when the file does not allow it.
  bool takeBackTo(::off_t point);
  // Whether the output is the file at `path` (its device and inode).
  bool isFile(const std::string& path) const;
  int fileDescriptor() const { return fileDescriptor_; }

 private:
  int fileDescriptor_;
};

}  // namespace linkwright
