// A point's runs kept in memory and, beyond, in a temporary file.
#include "study/run_figure_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <stdlib.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace linkwright {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own under the temporary folder, removed after.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "linkwright-runs-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Run r's value in column c: every bit pattern that matters (none, -0,
// NaN, infinities, the extremes) comes round, each column differently.
std::optional<double> valueAt(std::size_t run, std::size_t column) {
  static const double kSpecial[] = {
      -0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
  const std::size_t k = run * 7 + column * 3;
  if (k % 11 == 0) return std::nullopt;
  if (k % 13 == 0) return kSpecial[k % 5];
  return static_cast<double>(run) * 0.1 + static_cast<double>(column) / 3;
}

bool sameBits(std::optional<double> a, std::optional<double> b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

TEST(RunFigureStore, GivesBackEveryRunBitForBitInMemoryAndSpilled) {
  struct Case {
    const char* name;
    std::size_t columns;
    std::size_t runsInMemory;
    std::size_t runs;
    bool spilled;
  };
  const Case cases[] = {
      {"all in memory", 27, 4096, 300, false},
      {"all in the file", 27, 0, 700, true},
      {"both, over many blocks", 27, 5, 2000, true},
      {"a mask of two words", 70, 3, 1000, true},
      {"one column", 1, 2, 9000, true},
      {"no runs", 27, 0, 0, false},
  };
  const ScratchFolder scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFigureStore store(c.columns, {c.runsInMemory, scratch.path().string()});
    std::vector<std::optional<double>> record(c.columns);
    for (std::size_t run = 0; run < c.runs; ++run) {
      for (std::size_t column = 0; column < c.columns; ++column) {
        record[column] = valueAt(run, column);
      }
      store.append(record);
    }
    EXPECT_EQ(store.runs(), c.runs);
    EXPECT_EQ(store.spilled(), c.spilled);
    // The whole store, and a stretch from inside the file across its tail.
    for (const auto& [first, end] :
         {std::pair<std::size_t, std::size_t>{0, c.runs}, {c.runs / 3, c.runs - c.runs / 5}}) {
      RunFigureStore::Reader reader(store, first, end);
      std::size_t run = first;
      std::size_t mismatches = 0;
      for (; reader.next(); ++run) {
        for (std::size_t column = 0; column < c.columns; ++column) {
          mismatches += sameBits(reader.value(column), valueAt(run, column)) ? 0u : 1u;
        }
      }
      EXPECT_EQ(run, end);
      EXPECT_EQ(mismatches, 0u);
    }
  }
  // The file has no name: nothing is left in the folder, even while it is open.
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(RunFigureStore, AFolderThatCannotTakeTheFileStopsWithItsNameAndReason) {
  const ScratchFolder scratch;
  const std::string missing = (scratch.path() / "missing").string();
  RunFigureStore store(2, {1, missing});
  const std::optional<double> values[] = {1.0, std::nullopt};
  store.append(values);  // in memory: no file needed yet
  try {
    for (int run = 0; run < 10000; ++run) store.append(values);
    FAIL() << "no error";
  } catch (const RunStoreError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot keep a point's runs in a temporary file in \"" +
                                             missing + "\": No such file or directory");
  }
}

TEST(RunFigureStore, AWriteThatFailsStopsWithTheReason) {
  // A file size limit makes the file system refuse the block, as a full disk would.
  const ScratchFolder scratch;
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  limited.rlim_cur = 100 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string message;
  RunFigureStore store(27, {0, scratch.path().string()});
  const std::vector<std::optional<double>> values(27, 2.5);
  try {
    for (int run = 0; run < 10000; ++run) store.append(values);
  } catch (const RunStoreError& error) {
    message = error.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(message, "cannot write a point's runs in a temporary file in \"" +
                         scratch.path().string() + "\": File too large");
}

TEST(RunFigureStore, TheTemporaryFolderComesFromTmpdir) {
  const char* saved = std::getenv("TMPDIR");
  const std::string restore = saved != nullptr ? saved : "";
  ::setenv("TMPDIR", "/some/folder", 1);
  EXPECT_EQ(RunFigureStore(1).temporaryFolder(), "/some/folder");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(RunFigureStore(1).temporaryFolder(), "/tmp");
  EXPECT_EQ(RunFigureStore(1, {1, "/given"}).temporaryFolder(), "/given");
  if (saved != nullptr) ::setenv("TMPDIR", restore.c_str(), 1);
}

}  // namespace
}  // namespace linkwright
