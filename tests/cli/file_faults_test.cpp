// logfile.dat that cannot be created or written: the run stops with a file
// error naming the file and the system's reason, status 1, and no result
// line for a run that did not end.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli_process.h"
#include "support/device_node.h"
#include "support/unwritable_directory.h"

namespace linkwright::testing {
namespace {

std::string fileError(int run, const std::string& reason) {
  return "linkwright-cli: run " + std::to_string(run) +
         " stopped: file error: cannot write \"logfile.dat\": " + reason + "\n";
}

void expectCleanExit(const CliResult& result) {
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

struct FaultCase {
  const char* name;
  // Lays the fault out in the fresh directory, keeping what must live as long
  // as the test in `keep`; returns where to run, or none when the machine
  // cannot give the fault, with the reason in `whyNot`.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path&,
                                                     std::unique_ptr<UnwritableDirectory>& keep,
                                                     std::string& whyNot)>
      layOut;
  std::string reason;

  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

std::optional<std::filesystem::path> unwritableDirectory(const std::filesystem::path& directory,
                                                         std::unique_ptr<UnwritableDirectory>& keep,
                                                         std::string& whyNot) {
  keep = std::make_unique<UnwritableDirectory>(directory);
  if (!keep->path()) whyNot = keep->whyNot();
  return keep->path();
}

// logfile.dat, a link to a full device of the test's own; false when the
// machine cannot give one, with the reason in `whyNot`.
bool linkLogToFullDevice(const std::filesystem::path& directory, std::string& whyNot) {
  const DeviceNode full(directory, "full", DeviceKind::kFull);
  if (!full.path()) {
    whyNot = full.whyNot();
    return false;
  }
  std::filesystem::create_symlink(*full.path(), directory / "logfile.dat");
  return true;
}

class LogFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LogFault, StopsTheFirstRunWithAFileError) {
  const FaultCase& c = GetParam();
  TemporaryDirectory directory;
  std::unique_ptr<UnwritableDirectory> keep;
  std::string whyNot;
  const auto where = c.layOut(directory.path(), keep, whyNot);
  if (!where) GTEST_SKIP() << whyNot;
  const CliResult result = runCli({"--runs", "3"}, *where);

  expectCleanExit(result);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, fileError(1, c.reason));
  EXPECT_EQ(result.out, kResultHeader);  // the header only: no run ended
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LogFault,
    ::testing::Values(FaultCase{"ReadOnlyDirectory", unwritableDirectory, "Permission denied"},
                      FaultCase{"LogIsADirectory",
                                [](const std::filesystem::path& directory, auto&, auto&) {
                                  std::filesystem::create_directory(directory / "logfile.dat");
                                  return std::optional(directory);
                                },
                                "Is a directory"},
                      FaultCase{
                          "FullDisk",
                          [](const std::filesystem::path& directory, auto&, std::string& whyNot) {
                            return linkLogToFullDevice(directory, whyNot) ? std::optional(directory)
                                                                          : std::nullopt;
                          },
                          "No space left on device"}),
    [](const ::testing::TestParamInfo<FaultCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST(FileFaults, JsonOutputHasNoLineForTheStoppedRun) {
  TemporaryDirectory directory;
  std::string whyNot;
  if (!linkLogToFullDevice(directory.path(), whyNot)) GTEST_SKIP() << whyNot;
  const CliResult result = runCli({"--json"}, directory.path());
  expectCleanExit(result);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, fileError(1, "No space left on device"));
  EXPECT_EQ(result.out, "");
}

TEST(FileFaults, FileSizeLimitIsAFileErrorThatKeepsTheOldLog) {
  constexpr rlim_t kLimit = 4096;  // well under one run's log
  TemporaryDirectory directory;
  writeFile(directory.path() / "logfile.dat", "the log of an earlier run\r\n");
  CliResult result;
  {
    const FileSizeLimit limit(kLimit);
    result = runCli({}, directory.path());
  }
  expectCleanExit(result);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, fileError(1, "File too large"));
  EXPECT_EQ(result.out, kResultHeader);
  // The new log was cut off: it is discarded, and the old one stays whole.
  EXPECT_EQ(readFile(directory.path() / "logfile.dat"), "the log of an earlier run\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                          std::filesystem::directory_iterator{}),
            1);
}

// Reads logfile.dat as a FIFO: exactly `firstRunBytes` (the first run's log),
// then goes away as soon as a byte of the second run arrives.
class LogReaderThatGoesAway {
 public:
  LogReaderThatGoesAway(const std::filesystem::path& fifo, std::size_t firstRunBytes)
      : firstRunBytes_(firstRunBytes) {
    // Open before the program starts, so that its open for writing finds a
    // reader; not blocking, so that the reader can be told to stop; not
    // inherited, or the program would hold a reader of its own log.
    fd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) thread_ = std::thread([this] { read(); });
  }
  ~LogReaderThatGoesAway() { stop(); }
  LogReaderThatGoesAway(const LogReaderThatGoesAway&) = delete;
  LogReaderThatGoesAway& operator=(const LogReaderThatGoesAway&) = delete;

  bool opened() const { return fd_ >= 0; }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const std::string& firstRun() const { return firstRun_; }

 private:
  void read() {
    char buffer[65536];
    while (!stopping_) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) {
        // No writer yet, or nothing written yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const std::size_t wanted = firstRunBytes_ - firstRun_.size();
      firstRun_.append(buffer, std::min(wanted, static_cast<std::size_t>(got)));
      if (static_cast<std::size_t>(got) > wanted) break;  // the second run has begun
    }
    close(fd_);
  }

  std::size_t firstRunBytes_;
  int fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::string firstRun_;
  std::thread thread_;
};

// A later run that fails keeps the lines of the runs before it, on standard
// output and in what the log's reader got.
TEST(FileFaults, LaterRunThatFailsKeepsTheEarlierLines) {
  // Each run's log is many times the pipe's buffer, so the second run is
  // still writing when the reader goes away.
  const std::vector<std::string> settings{"--set", "hscale=5"};

  TemporaryDirectory reference;
  const CliResult alone = runCli(settings, reference.path());
  ASSERT_EQ(alone.exitStatus, 0) << alone.err;
  const std::string firstLog = readFile(reference.path() / "logfile.dat");
  ASSERT_GT(firstLog.size(), std::size_t{4} * 65536);

  TemporaryDirectory directory;
  const std::filesystem::path fifo = directory.path() / "logfile.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  LogReaderThatGoesAway reader(fifo, firstLog.size());
  ASSERT_TRUE(reader.opened());
  std::vector<std::string> args = settings;
  args.insert(args.end(), {"--runs", "3"});
  const CliResult result = runCli(args, directory.path());
  reader.stop();

  expectCleanExit(result);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, fileError(2, "Broken pipe"));
  EXPECT_EQ(result.out, alone.out);  // the header and the first run's line
  EXPECT_TRUE(reader.firstRun() == firstLog);
}

}  // namespace
}  // namespace linkwright::testing
