#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace linkwright::testing {

// The first line of the result table on standard output.
inline constexpr char kResultHeader[] =
    "JitterLevel\tLossRate\tDiscardRate\tPeakJitter\tBurstLossRate\tBurstLength\t"
    "GapLossRate\tGapLength\tRLQvalue\tRCQvalue\tMOSLQvalue\tMOSCQvalue\n";

// Where the program's standard output goes: kDevice is the device node given
// to runCli (one of the test's own, never the system's); kAppend, the file
// given to runCli, opened to append as `>>` opens it.
enum class StdoutTarget { kCaptured, kClosed, kDevice, kBrokenPipe, kAppend };

struct CliResult {
  int exitStatus = -1;  // -1 when the program did not exit normally
  int signal = 0;       // the signal that ended it, if any
  std::string out;
  std::string err;
};

// Runs the built linkwright-cli with `args` in `directory`, with an
// environment of LC_ALL=C plus `environment` (a value of "" removes the
// variable); sanitizer options are passed through.
CliResult runCli(const std::vector<std::string>& args, const std::filesystem::path& directory,
                 const std::vector<std::pair<std::string, std::string>>& environment = {},
                 StdoutTarget stdoutTarget = StdoutTarget::kCaptured,
                 const std::filesystem::path& stdoutDevice = {});

// A fresh empty directory, removed with everything in it when destroyed.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// linkwright-cli running on, as runCli starts it (standard output captured),
// for a test that acts while it runs. The destructor kills one still
// running.
class RunningCli {
 public:
  RunningCli(const std::vector<std::string>& args, const std::filesystem::path& directory);
  ~RunningCli();
  RunningCli(const RunningCli&) = delete;
  RunningCli& operator=(const RunningCli&) = delete;

  // True while it has not ended.
  bool running();
  void sendSignal(int signalNumber);
  // Waits for the end and gives what it printed.
  CliResult wait();

 private:
  TemporaryDirectory captures_;
  int child_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// The process's file size limit, lowered for the programs started while it
// lives. A file that reaches the limit must give a write error, not end the
// program by a signal.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& contents);
std::vector<std::string> splitLines(const std::string& text);
std::vector<std::string> splitTabs(const std::string& line);

}  // namespace linkwright::testing
