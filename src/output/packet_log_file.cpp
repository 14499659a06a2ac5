#include "output/packet_log_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/run_error.h"
#include "output/file_writing.h"
#include "output/number_text.h"

namespace linkwright {

namespace {

// Written out once the buffer holds this much: some 2,000 lines per write.
constexpr std::size_t kFlushBytes = std::size_t{64} * 1024;
constexpr std::size_t kZoneWidth = 14;

}  // namespace

PacketLogFile::PacketLogFile(std::string path, char decimalSeparator)
    : path_(std::move(path)),
      decimalSeparator_(decimalSeparator),
      capacity_(kFlushBytes + 256),
      buffer_(std::make_unique<char[]>(capacity_)) {}

PacketLogFile::~PacketLogFile() {
  closeQuietly();
}

void PacketLogFile::create() {
  closeQuietly();
  failed_ = false;
  buffered_ = 0;
  const int fd = openForWriting(path_);
  if (fd < 0) fail(errno);
  fd_ = fd;
}

void PacketLogFile::writePacket(double loggedDelayMs, std::string_view flag) {
  const std::size_t longestLine = kNumberTextCapacity + kZoneWidth + flag.size() + 2;
  if (buffered_ + longestLine > capacity_) flush();
  if (longestLine > capacity_) {
    capacity_ = longestLine + kFlushBytes;
    buffer_ = std::make_unique<char[]>(capacity_);
  }
  char* line = buffer_.get() + buffered_;
  const std::size_t length = writeNumberText(line, loggedDelayMs, decimalSeparator_);
  // The flag starts at the next print zone, 1 to 14 spaces on.
  const std::size_t flagColumn = kZoneWidth * (length / kZoneWidth + 1);
  std::memset(line + length, ' ', flagColumn - length);
  std::memcpy(line + flagColumn, flag.data(), flag.size());
  std::memcpy(line + flagColumn + flag.size(), "\r\n", 2);
  buffered_ += flagColumn + flag.size() + 2;
  if (buffered_ >= kFlushBytes) flush();
}

void PacketLogFile::close() {
  if (fd_ < 0) return;
  const bool alreadyReported = failed_;
  const int flushError = alreadyReported ? 0 : writeAll(fd_, pending());
  buffered_ = 0;
  // The descriptor is released whatever happens, so a failed close is never
  // retried and a failed flush does not keep the file open.
  const int fd = std::exchange(fd_, -1);
  const int closeError = ::close(fd) != 0 && errno != EINTR ? errno : 0;
  if (alreadyReported) return;
  if (flushError != 0) fail(flushError);
  if (closeError != 0) fail(closeError);
}

void PacketLogFile::flush() {
  if (fd_ < 0) {
    buffered_ = 0;
    return;
  }
  if (const int error = writeAll(fd_, pending()); error != 0) fail(error);
  buffered_ = 0;
}

void PacketLogFile::fail(int errorNumber) {
  failed_ = true;
  buffered_ = 0;
  throw RunError(RunErrorKind::kFileError, "", path_, std::generic_category().message(errorNumber));
}

void PacketLogFile::closeQuietly() noexcept {
  if (fd_ < 0) return;
  // Best effort: keep what was written so far.
  if (!failed_) writeAll(fd_, pending());
  buffered_ = 0;
  ::close(std::exchange(fd_, -1));
}

}  // namespace linkwright
