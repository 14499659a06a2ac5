#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "output/packet_log.h"

namespace linkwright {

// The packet log as a text file: one line per packet, the delay as
// numberText writes it, spaces up to the next 14-column zone, the flag, CR LF.
// Lines are buffered in memory and written in large blocks.
//
// Every failure (the file cannot be created, a write fails, the close fails)
// throws RunError of kind kFileError naming the path and the system's reason.
// Lines flushed before a failure stay in the file.
class PacketLogFile : public PacketLog {
 public:
  // path: relative names resolve against the current directory.
  explicit PacketLogFile(std::string path = "logfile.dat", char decimalSeparator = '.');
  ~PacketLogFile() override;

  PacketLogFile(const PacketLogFile&) = delete;
  PacketLogFile& operator=(const PacketLogFile&) = delete;

  // Creates or truncates the file; a log still open from before is closed
  // first, quietly.
  void create() override;
  // Appends one line; may write out the buffer.
  void writePacket(double loggedDelayMs, std::string_view flag) override;
  // Writes out the buffer and closes the file. Does nothing when not open.
  // After a write failure has been thrown, it only releases the file and
  // does not throw that failure a second time.
  void close() override;

  const std::string& path() const { return path_; }
  bool isOpen() const { return fd_ >= 0; }

 private:
  void flush();
  [[noreturn]] void fail(int errorNumber);
  void closeQuietly() noexcept;
  std::string_view pending() const { return {buffer_.get(), buffered_}; }

  std::string path_;
  char decimalSeparator_;
  int fd_ = -1;
  bool failed_ = false;  // a failure was thrown; the buffer's tail is dropped

  // Lines are laid out in place here and written in large blocks.
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
};

}  // namespace linkwright
