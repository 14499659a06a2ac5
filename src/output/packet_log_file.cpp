/*
 * Lays out packet log lines in a memory buffer and hands them to a FileReplacement in large
 * blocks. create empties the buffer and opens the file, or restarts it for a log held across runs.
 * writePacket formats each line in place and writes the buffer out once it reaches kFlushBytes.
 * close and finish write out what is left and commit the file. Every non-zero error code from the
 * file goes through fail, which drops the buffer, discards the file and throws.
 */
#include "output/packet_log_file.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "base/file_writing.h"
#include "engine/run_error.h"
#include "output/number_text.h"

namespace linkwright {

namespace {

// Written out once the buffer holds this much: some 2,000 lines per write.
constexpr std::size_t kFlushBytes = std::size_t{64} * 1024;
// Width of a print zone in columns: the flag starts at the next multiple of 14 after the delay
// text.
constexpr std::size_t kZoneWidth = 14;

}  // namespace

// The 256 bytes above kFlushBytes leave room for a line started just below the flush mark, so the
// flush before a write is needed only for lines longer than that slack.
PacketLogFile::PacketLogFile(std::string path, char decimalSeparator, bool heldAcrossRuns)
    : path_(std::move(path)),
      decimalSeparator_(decimalSeparator),
      heldAcrossRuns_(heldAcrossRuns),
      file_(path_),
      capacity_(kFlushBytes + 256),
      buffer_(std::make_unique<char[]>(capacity_)) {}

PacketLogFile::~PacketLogFile() = default;

void PacketLogFile::create() {
  buffered_ = 0;
  // A held log that is already open starts its file afresh; the first run of a batch, or a log
  // that is not held, opens it.
  const int error = heldAcrossRuns_ && file_.isOpen() ? file_.restart() : file_.open();
  if (error != 0) fail(error);
}

void PacketLogFile::writePacket(double loggedDelayMs, std::string_view flag) {
  // The worst case for one line: the longest number text, at most 14 padding spaces, the flag and
  // CR LF.
  const std::size_t longestLine = kNumberTextCapacity + kZoneWidth + flag.size() + 2;
  if (buffered_ + longestLine > capacity_) flush();
  // This can only happen after the flush above has emptied the buffer, so replacing it loses no
  // pending line.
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
  if (!file_.isOpen()) return;
  flush();
  // For a held log, the sync and rename are left to finish, once per batch.
  if (heldAcrossRuns_) return;
  if (const int error = file_.commit(); error != 0) fail(error);
}

void PacketLogFile::finish() {
  if (!file_.isOpen()) return;
  flush();
  if (const int error = file_.commit(); error != 0) fail(error);
}

void PacketLogFile::flush() {
  // Without an open file, the buffered lines are dropped rather than written.
  if (!file_.isOpen()) {
    buffered_ = 0;
    return;
  }
  if (const int error = file_.write(pending()); error != 0) fail(error);
  buffered_ = 0;
}

void PacketLogFile::fail(int errorNumber) {
  // The buffer is emptied before throwing, so a later flush cannot write stale lines.
  buffered_ = 0;
  file_.discard();
  throw RunError(RunErrorKind::kFileError, "", path_, fileErrorReason(errorNumber));
}

}  // namespace linkwright
