#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace linkwright {

// A run store that could not write or read its temporary file: the message
// names the folder and the system's reason.
class RunStoreError : public std::runtime_error {
 public:
  explicit RunStoreError(const std::string& message) : std::runtime_error(message) {}
};

// Where a RunFigureStore keeps its runs.
struct RunStoreOptions {
  std::size_t runsInMemory = 4096;  // the first runs, kept in memory
  // Where the file for the rest goes; empty: $TMPDIR, or /tmp without it.
  std::string temporaryFolder;
};

// The runs a point made (or any list of runs): a fixed number of columns,
// each run a record of one optional value a column, in run order. The first
// runs stay in memory; the rest go, a fixed-size block at a time, to a
// temporary file that has no name (or loses it at once), so memory does not
// grow with the run count and an interrupt leaves nothing behind.
// Appending is for one thread; once filled, a const store may be read by
// several threads at once.
class RunFigureStore {
 public:
  explicit RunFigureStore(std::size_t columns, RunStoreOptions options = {});
  ~RunFigureStore();
  RunFigureStore(const RunFigureStore&) = delete;
  RunFigureStore& operator=(const RunFigureStore&) = delete;

  // One run's values, a value a column. Throws RunStoreError when the file
  // cannot be made or written.
  void append(std::span<const std::optional<double>> values);

  std::size_t columns() const { return columns_; }
  std::size_t runs() const { return runs_; }
  // Whether runs went to the file.
  bool spilled() const { return fileRuns_ > 0 || !pending_.empty(); }
  // The folder the file is (or would be) made in, as messages name it.
  const std::string& temporaryFolder() const { return folder_; }

  // Reads the runs [firstRun, endRun) in order through a buffer of fixed
  // size. The store must outlive the reader and take no run meanwhile.
  class Reader {
   public:
    Reader(const RunFigureStore& store, std::size_t firstRun, std::size_t endRun);
    // Moves to the next run; false once past the last. Throws RunStoreError
    // when the file cannot be read.
    bool next();
    std::optional<double> value(std::size_t column) const;

   private:
    const RunFigureStore& store_;
    std::size_t nextRun_;
    std::size_t endRun_;
    const std::byte* record_ = nullptr;
    std::vector<std::byte> buffer_;
    std::size_t bufferFirstRun_ = 0;
    std::size_t bufferRuns_ = 0;
  };
  Reader reader() const { return Reader(*this, 0, runs_); }

 private:
  std::size_t recordBytes() const { return recordBytes_; }
  void openFile();
  void flushPending();
  [[noreturn]] void fail(const std::string& what, int errorNumber) const;

  std::size_t columns_;
  std::size_t maskWords_;
  std::size_t recordBytes_;
  std::size_t runsInMemory_;
  std::size_t blockRuns_;  // runs in a block of the file, written or read at once
  std::string folder_;
  std::size_t runs_ = 0;
  std::vector<std::byte> memory_;  // runs [0, runsInMemory)
  int fd_ = -1;
  std::size_t fileRuns_ = 0;        // runs in the file, after those in memory
  std::vector<std::byte> pending_;  // the runs after those, not yet written
};

// One column of some runs of a store: runs [firstRun, endRun) in column
// `column`; no store, no runs.
struct FigureRuns {
  const RunFigureStore* store = nullptr;
  std::size_t column = 0;
  std::size_t firstRun = 0;
  std::size_t endRun = 0;
};

}  // namespace linkwright
