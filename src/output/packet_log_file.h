#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/file_writing.h"
#include "output/packet_log.h"

namespace linkwright {

// The packet log as a text file: one line per packet, the delay as
// numberText writes it, spaces up to the next 14-column zone, the flag, CR LF.
// Lines are buffered in memory and written in large blocks.
//
// Each run's log is written beside the file and renamed over it when the run
// closes it, also a run that stopped: the file always holds one whole run,
// and of two processes logging to one file the last to close wins. A log
// held across runs (a batch's) is put in place only by finish(): each run
// starts the file beside afresh, so the batch syncs and renames once, and
// the file ends as the last run left it.
//
// Every failure (the file cannot be created, a write fails, the close fails)
// throws RunError of kind kFileError naming the path and the system's reason;
// the file then stays as the run before left it.
class PacketLogFile : public PacketLog {
 public:
  // path: relative names resolve against the current directory.
  explicit PacketLogFile(std::string path = "logfile.dat", char decimalSeparator = '.',
                         bool heldAcrossRuns = false);
  ~PacketLogFile() override;

  PacketLogFile(const PacketLogFile&) = delete;
  PacketLogFile& operator=(const PacketLogFile&) = delete;

  // Starts a new log beside the file; a log still open from before is
  // discarded.
  void create() override;
  // Appends one line; may write out the buffer.
  void writePacket(double loggedDelayMs, std::string_view flag) override;
  // Writes out the buffer and puts the log in place of the file (held
  // across runs: only writes out the buffer). Does nothing when not open,
  // nor after a failure has been thrown.
  void close() override;
  // Puts a log held across runs in place: the last run's. Does nothing when
  // no run logged, nor after a failure has been thrown.
  void finish();

  const std::string& path() const { return path_; }
  bool isOpen() const { return file_.isOpen(); }

 private:
  void flush();
  [[noreturn]] void fail(int errorNumber);
  std::string_view pending() const { return {buffer_.get(), buffered_}; }

  std::string path_;
  char decimalSeparator_;
  bool heldAcrossRuns_;
  FileReplacement file_;

  // Lines are laid out in place here and written in large blocks.
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
};

}  // namespace linkwright
