#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/partial_files.h"

namespace linkwright {

// Writes all of `text`; 0, or the errno of the failure (ENOSPC for a write
// that takes nothing). Retries on EINTR.
int writeAll(int fd, std::string_view text);

// The system's words for an errno, as messages show the reason.
std::string fileErrorReason(int errorNumber);

// The file `path` names once the symbolic links of its last part are
// followed, as writing it would, whether that file exists yet or not; none
// (errno ELOOP) for a loop.
std::optional<std::string> finalLinkTarget(std::string path);

// A file written for the user, complete or absent. The text goes to a new
// file beside the target, which is synced, closed and renamed over the
// target only once everything is written; until then, and after any
// failure, the old file stays as it was and the new one is removed. Two
// writers of one target never mix: the last to commit wins, whole.
//
// A symbolic link is followed and the file it names is replaced, so the link
// stays. A target that exists and is not a regular file (a device such as
// /dev/null, a pipe) cannot be replaced and is written in place; a directory
// is refused with EISDIR. Every operation returns 0 or the errno of its
// failure.
//
// The new file is entered in the list of partial files before it is made,
// so an interrupt (removePartialFilesOnInterrupt) removes it too.
class FileReplacement {
 public:
  // path: as messages name it; relative names resolve against the current
  // directory.
  explicit FileReplacement(std::string path);
  // Discards what was not committed.
  ~FileReplacement();

  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts a new file, discarding one still open.
  int open();
  int write(std::string_view text);
  // Empties the new file to start it again, keeping its name: a batch's log
  // is replaced by each run and put in place once. A device or a pipe
  // written in place just goes on.
  int restart();
  // Puts the file in place and ends it; on failure nothing new remains.
  int commit();
  // Removes the new file and leaves the target as it was. Does nothing when
  // not open.
  void discard() noexcept;

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string target_;     // path_ with symbolic links followed
  std::string temporary_;  // beside target_; empty when writing in place
  PartialFileMark mark_;   // temporary_, for an interrupt
  int fd_ = -1;
};

// `text` as the whole of the file at `path`, by a FileReplacement; 0 or the
// errno of the failure.
int replaceFileContents(const std::string& path, std::string_view text);

}  // namespace linkwright
