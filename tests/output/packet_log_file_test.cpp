/*
 * Checks PacketLogFile: create opens a run, writePacket appends one CRLF line per packet, and
 * close ends the run. The run is written into a file beside the target, which replaces the target
 * on close, or on finish for a held log, so a failed, unclosed or overlapping run never leaves a
 * mixed file. Write failures surface as RunError of kind kFileError, at the writePacket or close
 * that meets them. Each test works in its own temporary directory. Full disks and file size caps
 * come from a device node and from RLIMIT_FSIZE.
 */
#include "output/packet_log_file.h"

#include "support/device_node.h"
#include "support/unwritable_directory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_error.h"

namespace linkwright {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  // Binary mode keeps the CR of each CRLF, which the checks depend on.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view text) {
  // Binary mode, so the text lands in the file byte for byte.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A fresh directory per test, removed afterwards.
void writeText(const fs::path& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement, before the test reads
  // the file.
  std::ofstream(path, std::ios::binary) << text;
}

class PacketLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the name of the created
    // directory; a null return stops the test.
    std::string pattern = ::testing::TempDir() + "packet_log_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // Removes the directory and everything a test left in it.
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// One line case: the delay, the flag, the separator and the exact bytes expected in the file.
struct LineCase {
  std::string_view name;
  double delay;
  std::string_view flag;
  char separator;
  std::string_view line;
};

// Each line is numberText of the delay, padded with spaces to the next multiple of 14 columns,
// then the flag and CRLF. Padding is 14 - n % 14 spaces, so n = 18 gets 10 spaces and the flag at
// column 28, n = 5 gets 9 and column 14, and n = 14 gets a full 14. An empty flag leaves the fill
// spaces before the CRLF.
TEST_F(PacketLogFileTest, LineLayout) {
  const LineCase cases[] = {
      // n = 18, flag zone at column 28: ten fill spaces, no flag.
      {"played", 161.0341526269911, "", '.', " 161.034152626991           \r\n"},
      {"lost", -872.6075091362, "L", '.', "-872.6075091362             L\r\n"},
      {"discarded", 134.358047266801, "D", '.', " 134.358047266801           D\r\n"},
      // n = 5: the flag stands in column 14.
      {"whole", 100, "L", '.', " 100          L\r\n"},
      // n = 14 exactly: a whole zone of fill.
      {"fourteen", 12345.678901, "D", '.', " 12345.678901               D\r\n"},
      {"negative", -865.1125221649, "", '.', "-865.1125221649             \r\n"},
      {"zero", 0, "", '.', " 0            \r\n"},
      {"comma", 42.5, "L", ',', " 42,5         L\r\n"},
      {"comma long", 140.250714405378, "", ',', " 140,250714405378           \r\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / "logfile.dat";
    {
      PacketLogFile log(path.string(), c.separator);
      log.create();
      log.writePacket(c.delay, c.flag);
      log.close();
    }
    EXPECT_EQ(readFile(path), c.line);
  }
}

TEST_F(PacketLogFileTest, EveryLineEndsWithCrLfAndTheFileHasOneLinePerPacket) {
  const fs::path path = dir_ / "logfile.dat";
  PacketLogFile log(path.string());
  log.create();
  // At 16 bytes a line this writes 816000 bytes.
  const int packets = 51000;  // more than fills the write buffer
  for (int i = 0; i < packets; ++i) log.writePacket(100 + i * 0.001, i % 7 == 0 ? "L" : "");
  log.close();

  const std::string text = readFile(path);
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "unterminated line at byte " << start;
    // The next LF after start must be the one right after this CR; an earlier LF would be a bare
    // one.
    EXPECT_EQ(text.find('\n', start), end + 1) << "bare LF in line " << lines + 1;
    start = end + 2;
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(packets));
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(PacketLogFileTest, CreateTruncatesAndASecondRunLeavesOnlyItsLines) {
  const fs::path path = dir_ / "logfile.dat";
  // The old content is longer than any run below, so leftover bytes would show.
  writeFile(path, "an older file, longer than what follows\r\n");
  PacketLogFile log(path.string());

  log.create();
  log.writePacket(1, "");
  log.writePacket(2, "");
  log.close();
  EXPECT_EQ(readFile(path), " 1            \r\n 2            \r\n");

  log.create();
  log.writePacket(3, "D");
  log.close();
  // Each create starts the file over; it does not append to the run before.
  EXPECT_EQ(readFile(path), " 3            D\r\n");

  log.create();
  log.close();
  // A run with no packets leaves an empty file, not the previous lines.
  EXPECT_EQ(readFile(path), "");
}

// A batch's log: each run writes over the one before in the one file beside
// the target, which finish() puts in place once, holding the last run; until
// then, and when never finished, the old file stays.
TEST_F(PacketLogFileTest, AHeldLogPutsOnlyTheLastRunInPlaceOnce) {
  const fs::path path = dir_ / "logfile.dat";
  writeText(path, "the batch before\r\n");
  {
    PacketLogFile log(path.string(), '.', true);
    log.create();
    for (int i = 0; i < 5000; ++i) log.writePacket(1, "");  // longer than the next run
    log.close();
    log.create();
    log.writePacket(2, "L");
    log.close();
    EXPECT_EQ(readFile(path), "the batch before\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 2);
  }
  EXPECT_EQ(readFile(path), "the batch before\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
  PacketLogFile log(path.string(), '.', true);
  log.create();
  log.writePacket(1, "");
  log.close();
  log.create();
  log.writePacket(2, "L");
  log.close();
  log.finish();
  EXPECT_EQ(readFile(path), " 2            L\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
  EXPECT_NO_THROW(log.finish());
}

TEST_F(PacketLogFileTest, CloseWhenNotOpenDoesNothing) {
  // close before any create and a second close in a row both do nothing and leave the log closed.
  PacketLogFile log((dir_ / "never.dat").string());
  EXPECT_NO_THROW(log.close());
  log.create();
  log.close();
  EXPECT_NO_THROW(log.close());
  EXPECT_FALSE(log.isOpen());
}

// A log is put in place by close(), also the lines of a run that stopped; one
// never closed (the program ended another way) is discarded.
TEST_F(PacketLogFileTest, OnlyAClosedLogReplacesTheFile) {
  const fs::path path = dir_ / "logfile.dat";
  writeText(path, "the run before\r\n");
  {
    PacketLogFile log(path.string());
    log.create();
    log.writePacket(-870.5, "L");
    EXPECT_EQ(readFile(path), "the run before\r\n");  // not yet
  }
  EXPECT_EQ(readFile(path), "the run before\r\n");
  {
    PacketLogFile log(path.string());
    log.create();
    log.writePacket(-870.5, "L");
    log.close();
  }
  EXPECT_EQ(readFile(path), "-870.5        L\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

// Two writers of one log never mix: each writes its own file beside it, and
// the last to close wins, whole.
TEST_F(PacketLogFileTest, InterleavedWritersLeaveTheLastClosedWhole) {
  const fs::path path = dir_ / "logfile.dat";
  PacketLogFile first(path.string());
  PacketLogFile second(path.string());
  first.create();
  second.create();
  for (int i = 0; i < 50000; ++i) {
    first.writePacket(1, "");
    second.writePacket(2, "D");
  }
  second.close();
  first.close();
  const std::string text = readFile(path);
  // Each line here is 14 columns of text and fill plus CRLF, 16 bytes.
  ASSERT_EQ(text.size(), 50000u * 16);
  for (std::size_t at = 0; at < text.size(); at += 16) {
    ASSERT_EQ(text.compare(at, 16, " 1            \r\n"), 0) << "at byte " << at;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

// Parses a log line the way a reader of the file does: the first run of
// non-blank characters is the delay, the second (if any) the flag.
struct ParsedLine {
  double delay = 0;
  std::string flag;
};

// Expects every line to end with CRLF and to start with a delay. The text after the delay and its
// spaces is taken whole as the flag. std::from_chars reads only a '.' separator, so this suits
// logs written with the default one.
std::vector<ParsedLine> parseLog(const std::string& text) {
  std::vector<ParsedLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    const std::string_view line(text.data() + start, end - start);
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t firstEnd = line.find(' ', first);
    ParsedLine parsed;
    std::from_chars(line.data() + first, line.data() + firstEnd, parsed.delay);
    const std::size_t second = line.find_first_not_of(' ', firstEnd);
    if (second != std::string_view::npos) parsed.flag = std::string(line.substr(second));
    lines.push_back(parsed);
    start = end + 2;
  }
  return lines;
}

// The reference logs hold 15-digit texts, which survive a trip through a
// double; writing their values again must give the same bytes.
TEST_F(PacketLogFileTest, ReproducesTheReferenceLogsByteForByte) {
  const fs::path vectors = fs::path(LINKWRIGHT_TEST_DATA_DIR) / "vectors";
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(vectors)) {
    const fs::path reference = entry.path() / "logfile.dat";
    if (!fs::exists(reference)) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string expected = readFile(reference);
    const fs::path path = dir_ / "logfile.dat";
    PacketLogFile log(path.string());
    log.create();
    for (const ParsedLine& line : parseLog(expected)) log.writePacket(line.delay, line.flag);
    log.close();
    // Compared with == so that a mismatch does not print two whole logs.
    EXPECT_TRUE(readFile(path) == expected);
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no reference logs under " << vectors;
}

// A path that create cannot open, and the system error text expected in the detail.
struct CreateFailure {
  std::string_view name;
  std::string_view relativePath;
  std::string_view reason;
};

// The error carries the path as its offending text, no control name, and a detail of the form
// cannot write "path": reason. After a failed create the log is closed, and close does nothing.
TEST_F(PacketLogFileTest, FileThatCannotBeCreatedIsAFileError) {
  // A directory at the log's path makes opening it as a file fail.
  fs::create_directory(dir_ / "taken.dat");
  const CreateFailure cases[] = {
      {"missing directory", "no/such/dir/logfile.dat", "No such file or directory"},
      {"directory in its place", "taken.dat", "Is a directory"},
  };
  for (const CreateFailure& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir_ / c.relativePath).string();
    PacketLogFile log(path);
    try {
      log.create();
      ADD_FAILURE() << "create() succeeded";
    } catch (const RunError& error) {
      EXPECT_EQ(error.kind(), RunErrorKind::kFileError);
      EXPECT_EQ(error.controlName(), "");
      EXPECT_EQ(error.offendingText(), path);
      EXPECT_EQ(error.detail(), "cannot write \"" + path + "\": " + std::string(c.reason));
    }
    EXPECT_FALSE(log.isOpen());
    EXPECT_NO_THROW(log.close());
  }
}

// Skips when the helper cannot provide an unwritable directory, reporting why; otherwise the
// detail has to name the permission error.
TEST_F(PacketLogFileTest, UnwritableDirectoryIsAFileError) {
  const testing::UnwritableDirectory unwritable(dir_);
  if (!unwritable.path()) GTEST_SKIP() << unwritable.whyNot();
  PacketLogFile log((*unwritable.path() / "logfile.dat").string());
  try {
    log.create();
    ADD_FAILURE() << "create() succeeded";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), RunErrorKind::kFileError);
    EXPECT_NE(error.detail().find("Permission denied"), std::string::npos) << error.detail();
  }
}

// Runs the action and returns the RunError it throws. When it throws none, records a failure and
// returns an empty kFileError so the caller's checks still run.
RunError expectFileError(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error;
  }
  ADD_FAILURE() << "no file error";
  return RunError(RunErrorKind::kFileError, "", "", "");
}

// One line stays in the write buffer, so the full device is first hit when close flushes. The
// error comes from close, and the log is closed afterwards.
TEST_F(PacketLogFileTest, FullDiskFailsAtCloseWhenTheLinesAreStillBuffered) {
  const testing::DeviceNode full(dir_, "full", testing::DeviceKind::kFull);
  if (!full.path()) GTEST_SKIP() << full.whyNot();
  const std::string path = full.path()->string();
  PacketLogFile log(path);
  log.create();
  log.writePacket(100, "");
  const RunError error = expectFileError([&] { log.close(); });
  EXPECT_EQ(error.kind(), RunErrorKind::kFileError);
  EXPECT_EQ(error.offendingText(), path);
  EXPECT_EQ(error.detail(), "cannot write \"" + path + "\": No space left on device");
  EXPECT_FALSE(log.isOpen());
}

// 100000 lines overflow the buffer, so a writePacket fails partway through the loop and the loop
// ends with the exception.
TEST_F(PacketLogFileTest, FullDiskFailsDuringTheRunAndIsReportedOnce) {
  const testing::DeviceNode full(dir_, "full", testing::DeviceKind::kFull);
  if (!full.path()) GTEST_SKIP() << full.whyNot();
  const std::string path = full.path()->string();
  PacketLogFile log(path);
  log.create();
  const RunError error = expectFileError([&] {
    for (int i = 0; i < 100000; ++i) log.writePacket(160.25 + i, "");
  });
  EXPECT_EQ(error.detail(), "cannot write \"" + path + "\": No space left on device");
  // The run's clean-up closes the log; the failure was already reported.
  EXPECT_NO_THROW(log.close());
  EXPECT_FALSE(log.isOpen());
}

// Caps the size of files this process writes, for one test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

// The log is created before the 200000-byte cap takes effect, and 100000 lines of 16 bytes go well
// past it. The target keeps the previous run's line, and close inside the scope removes the
// partial file, so one entry remains.
TEST_F(PacketLogFileTest, AWriteErrorLeavesTheOldFileAndNoPartOfTheNew) {
  const fs::path path = dir_ / "logfile.dat";
  writeText(path, "the run before\r\n");
  const rlim_t cap = 200000;
  PacketLogFile log(path.string());
  log.create();
  {
    FileSizeLimit limit(cap);
    const RunError error = expectFileError([&] {
      for (int i = 0; i < 100000; ++i) log.writePacket(100, "");
    });
    EXPECT_EQ(error.kind(), RunErrorKind::kFileError);
    EXPECT_EQ(error.detail(), "cannot write \"" + path.string() + "\": File too large");
    log.close();
  }
  EXPECT_EQ(readFile(path), "the run before\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

}  // namespace
}  // namespace linkwright
