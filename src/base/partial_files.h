#pragma once

#include <signal.h>

#include <string_view>

namespace linkwright {

// A file being written beside its target, entered in the process's one list
// of partial files, which an interrupt removes before the process ends. The
// path is entered before the file is made and forgotten once it is renamed
// or removed, so no moment leaves a partial file that the list does not hold.
//
// The list is a fixed table of atomically claimed slots, so the signal
// handler reads it without locks or allocation; any thread may mark and
// release.
class PartialFileMark {
 public:
  PartialFileMark() = default;
  ~PartialFileMark() { release(); }

  PartialFileMark(const PartialFileMark&) = delete;
  PartialFileMark& operator=(const PartialFileMark&) = delete;

  // Enters `path` (released first if one is held); 0, ENAMETOOLONG for a
  // path longer than the system takes, or EMFILE when the list is full.
  int mark(std::string_view path) noexcept;
  // Takes the path out of the list; the caller has renamed or removed it.
  void release() noexcept;

 private:
  int slot_ = -1;
};

// Text written past `point` of a regular file's descriptor (standard output
// sent to a file) that is not yet whole: an interrupt cuts the file back to
// that length, as it removes a partial file. One at a time in a process;
// forgotten when destroyed.
class PartialOutputMark {
 public:
  PartialOutputMark(int fileDescriptor, long long point) noexcept;
  ~PartialOutputMark();

  PartialOutputMark(const PartialOutputMark&) = delete;
  PartialOutputMark& operator=(const PartialOutputMark&) = delete;
};

// Held while a marked file is made (its open with O_CREAT), so that an
// interrupt never falls between the making and the removal: the handler
// waits for a making under way and then removes the file, and a making that
// would start after the handler began never does (the thread waits for the
// end). The interrupts are blocked on this thread meanwhile, so the handler
// never waits for the thread it runs on.
class PartialFileMaking {
 public:
  PartialFileMaking() noexcept;
  ~PartialFileMaking();

  PartialFileMaking(const PartialFileMaking&) = delete;
  PartialFileMaking& operator=(const PartialFileMaking&) = delete;

 private:
  sigset_t saved_{};
};

// Makes SIGINT, SIGTERM and SIGHUP remove every marked file and then end the
// process by the same signal, so a shell sees 130, 143 or 129. A signal that
// the process was started ignoring (nohup, a background job) stays ignored.
void removePartialFilesOnInterrupt();

}  // namespace linkwright
