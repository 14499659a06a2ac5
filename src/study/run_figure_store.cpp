/*
 * Keeps per-run figure values as fixed-size records: a bit mask of the present columns, followed
 * by one double per column. append puts the first runsInMemory records in memory_, then collects
 * later ones in pending_ and writes them to an unnamed temporary file a block at a time. A Reader
 * finds any run in memory_, in the file, or in the not-yet-written pending_, reading file runs one
 * block per pread into its own buffer. Any system error becomes a RunStoreError through fail.
 */
#include "study/run_figure_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/file_writing.h"

namespace linkwright {

namespace {

// blockRuns_ is at least 1, so a record wider than a block still forms a block of its own.
constexpr std::size_t kBlockBytes = 64 * 1024;

std::string folderOf(const std::string& given) {
  if (!given.empty()) return given;
  const char* environment = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  if (environment != nullptr && *environment != '\0') return environment;
  return "/tmp";
}

}  // namespace

// Example of the layout: 70 columns need maskWords_ = 2 (bits 0–63 and 64–69), so recordBytes_ = 8
// × (2 + 70) = 576 and blockRuns_ = 65536 / 576 = 113.
RunFigureStore::RunFigureStore(std::size_t columns, RunStoreOptions options)
    : columns_(columns),
      maskWords_((columns + 63) / 64),
      recordBytes_(8 * (maskWords_ + columns)),
      runsInMemory_(options.runsInMemory),
      blockRuns_(std::max<std::size_t>(1, kBlockBytes / recordBytes_)),
      folder_(folderOf(options.temporaryFolder)) {}

RunFigureStore::~RunFigureStore() {
  if (fd_ >= 0) ::close(fd_);
}

void RunFigureStore::fail(const std::string& what, int errorNumber) const {
  throw RunStoreError("cannot " + what + " a point's runs in a temporary file in \"" + folder_ +
                      "\": " + fileErrorReason(errorNumber));
}

void RunFigureStore::append(std::span<const std::optional<double>> values) {
  std::byte* record = nullptr;
  if (runs_ < runsInMemory_) {
    memory_.resize(memory_.size() + recordBytes_);
    record = memory_.data() + memory_.size() - recordBytes_;
  } else {
    // A block is written only when it is full and another run arrives, so the last partial block
    // stays in pending_, where Reader finds it.
    if (pending_.size() == blockRuns_ * recordBytes_) flushPending();
    pending_.resize(pending_.size() + recordBytes_);
    record = pending_.data() + pending_.size() - recordBytes_;
  }
  // The mask words are cleared first because presence bits are OR-ed into them; each value slot is
  // written below.
  std::memset(record, 0, 8 * maskWords_);
  for (std::size_t column = 0; column < columns_; ++column) {
    // Absent values, including columns past the end of the span, store 0.0 with a clear bit, so
    // value() reports none for them.
    const double value = column < values.size() && values[column] ? *values[column] : 0.0;
    if (column < values.size() && values[column]) {
      std::uint64_t word = 0;
      std::memcpy(&word, record + 8 * (column / 64), 8);
      word |= std::uint64_t{1} << (column % 64);
      std::memcpy(record + 8 * (column / 64), &word, 8);
    }
    std::memcpy(record + 8 * (maskWords_ + column), &value, 8);
  }
  ++runs_;
}

void RunFigureStore::openFile() {
#ifdef O_TMPFILE
  // O_TMPFILE makes a file with no name in the folder; if the call fails, the mkstemp route below
  // is used.
  fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
#endif
  // Without O_TMPFILE (or on a file system that lacks it): a name, dropped at once.
  std::string name = folder_ + "/linkwright-runs-XXXXXX";
  fd_ = ::mkstemp(name.data());
  // fail throws, so unlink and fcntl run only with a valid descriptor.
  if (fd_ < 0) fail("keep", errno);
  ::unlink(name.c_str());
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

void RunFigureStore::flushPending() {
  if (pending_.empty()) return;
  if (fd_ < 0) openFile();
  const std::size_t total = pending_.size();
  std::size_t written = 0;
  // Each write goes at an explicit offset after the runs already in the file, so no shared file
  // position is involved and readers using pread are unaffected.
  const off_t start = static_cast<off_t>(fileRuns_ * recordBytes_);
  while (written < total) {
    const ssize_t now = ::pwrite(fd_, pending_.data() + written, total - written,
                                 start + static_cast<off_t>(written));
    // Interrupted writes are retried, a short write continues where it stopped, and a zero-byte
    // write is reported as no space.
    if (now < 0 && errno == EINTR) continue;
    if (now < 0) fail("write", errno);
    if (now == 0) fail("write", ENOSPC);
    written += static_cast<std::size_t>(now);
  }
  fileRuns_ += total / recordBytes_;
  pending_.clear();
}

RunFigureStore::Reader::Reader(const RunFigureStore& store, std::size_t firstRun,
                               std::size_t endRun)
    : store_(store), nextRun_(firstRun), endRun_(std::min(endRun, store.runs_)) {}

bool RunFigureStore::Reader::next() {
  if (nextRun_ >= endRun_) {
    record_ = nullptr;
    return false;
  }
  const std::size_t run = nextRun_++;
  const std::size_t bytes = store_.recordBytes_;
  // Where a run lives follows from the counts: [0, inMemory) is in memory_, [inMemory, filed) in
  // the file, and [filed, runs_) in pending_. Example: with runsInMemory 4096 and 226 filed runs,
  // run 4200 is file record 104 and run 4322 is pending record 0.
  const std::size_t inMemory = std::min(store_.runs_, store_.runsInMemory_);
  const std::size_t filed = inMemory + store_.fileRuns_;
  if (run < inMemory) {
    record_ = store_.memory_.data() + run * bytes;
    return true;
  }
  if (run >= filed) {
    record_ = store_.pending_.data() + (run - filed) * bytes;
    return true;
  }
  // The buffer is reused while the run lies inside the block read last; otherwise a new block is
  // loaded starting at this run.
  if (run < bufferFirstRun_ || run >= bufferFirstRun_ + bufferRuns_) {
    // A block from the file: as many runs as a block holds, up to the end asked for.
    bufferFirstRun_ = run;
    // The block stops at the end of the filed runs and at endRun_, so nothing past what exists or
    // what was asked for is read.
    bufferRuns_ = std::min({store_.blockRuns_, filed - run, endRun_ - run});
    buffer_.resize(bufferRuns_ * bytes);
    std::size_t done = 0;
    // File offsets count from the first filed run, because runs kept in memory are not in the
    // file.
    const off_t start = static_cast<off_t>((run - inMemory) * bytes);
    while (done < buffer_.size()) {
      const ssize_t now = ::pread(store_.fd_, buffer_.data() + done, buffer_.size() - done,
                                  start + static_cast<off_t>(done));
      if (now < 0 && errno == EINTR) continue;
      if (now < 0) store_.fail("read", errno);
      // A zero-byte read means the file ended early, and it is reported as an I/O error.
      if (now == 0) store_.fail("read", EIO);
      done += static_cast<std::size_t>(now);
    }
  }
  record_ = buffer_.data() + (run - bufferFirstRun_) * bytes;
  return true;
}

// Needs a successful next() first: record_ is null before the first run and after the last.
std::optional<double> RunFigureStore::Reader::value(std::size_t column) const {
  std::uint64_t word = 0;
  std::memcpy(&word, record_ + 8 * (column / 64), 8);
  // Bit column % 64 of mask word column / 64 marks whether the column has a value.
  if ((word >> (column % 64) & 1) == 0) return std::nullopt;
  double value = 0;
  std::memcpy(&value, record_ + 8 * (store_.maskWords_ + column), 8);
  return value;
}

}  // namespace linkwright
