// An interrupt (SIGINT, SIGTERM, SIGHUP) during a long write leaves the old
// files as they were and no partial file anywhere, and the program ends by
// that signal, as a shell shows 130, 143 or 129.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kOldText[] = "the old file\n";

// Every file under `directory`, by its path below it, with its contents.
std::map<std::string, std::string> snapshot(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), directory).string();
    const std::uintmax_t size = entry.file_size();
    files[name] = size > 4096 ? std::to_string(size) + " bytes" : readFile(entry.path());
  }
  return files;
}

bool isPartial(const std::string& name) {
  return name.find(".part") != std::string::npos;
}

bool hasPartialFile(const fs::path& directory) {
  std::error_code ignored;  // a file may go while the folder is read
  for (fs::recursive_directory_iterator entry(directory, ignored), end; entry != end;
       entry.increment(ignored)) {
    if (isPartial(entry->path().filename().string())) return true;
  }
  return false;
}

// A capture of several long calls, made once for every test that rates one.
const fs::path& longCapture() {
  static TemporaryDirectory directory;
  static const fs::path path = [] {
    const fs::path made = directory.path() / "long.pcap";
    const CliResult result =
        runCli({"--set", "hscale=2", "--runs", "6", "--log", "none", "--pcap", made.string()},
               directory.path());
    if (result.exitStatus != 0) throw std::runtime_error("the capture was not made: " + result.err);
    return made;
  }();
  return path;
}

struct LongWrite {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> oldFiles;  // in the run's folder before it starts
  bool ratesCapture = false;          // "CAPTURE" in args names longCapture()

  friend void PrintTo(const LongWrite& c, std::ostream* os) { *os << c.name; }
};

struct Interrupt {
  LongWrite write;
  int signalNumber;

  friend void PrintTo(const Interrupt& c, std::ostream* os) {
    *os << c.write.name << " SIG" << sigabbrev_np(c.signalNumber);
  }
};

class InterruptedWrite : public ::testing::TestWithParam<Interrupt> {};

TEST_P(InterruptedWrite, LeavesTheOldFilesAndNoPartialFile) {
  const Interrupt& c = GetParam();
  TemporaryDirectory directory;
  for (const std::string& name : c.write.oldFiles) {
    fs::create_directories((directory.path() / name).parent_path());
    writeFile(directory.path() / name, kOldText);
  }
  std::vector<std::string> args = c.write.args;
  for (std::string& arg : args) {
    if (arg == "CAPTURE") arg = longCapture().string();
  }
  const auto before = snapshot(directory.path());

  RunningCli cli(args, directory.path());
  // Polled rather than timed: the signal goes once a partial file exists.
  while (!hasPartialFile(directory.path()) && cli.running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(cli.running()) << "it ended before writing a partial file: " << cli.wait().err;
  cli.sendSignal(c.signalNumber);
  const CliResult result = cli.wait();

  EXPECT_EQ(result.signal, c.signalNumber)
      << "exit status " << result.exitStatus << ": " << result.err;
  const auto after = snapshot(directory.path());
  for (const auto& [name, contents] : after) EXPECT_FALSE(isPartial(name)) << name;
  EXPECT_EQ(after, before);
}

const std::vector<LongWrite> kLongWrites{
    // The batch puts logfile.dat in place once, after its last run.
    {"RunPacketsCaptureAndLog",
     {"--set", "hscale=2", "--runs", "500", "--packets", "pk.csv", "--pcap", "c.pcap"},
     {"pk.csv", "c.pcap", "logfile.dat"}},
    {"StudyPointLogs",
     {"--set", "hscale=2", "--sweep", "LocalAccOccup=0:40:10", "--runs", "20", "--log-dir", "logs"},
     // Written by the last run of the last point, long after the signal.
     {"logs/point-0004-run-20.dat"}},
    {"RatedCapturePackets", {"--rate", "CAPTURE", "--packets", "pk.csv"}, {"pk.csv"}, true},
};

std::vector<Interrupt> interrupts() {
  std::vector<Interrupt> cases;
  for (const LongWrite& write : kLongWrites) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) cases.push_back({write, signalNumber});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachSignalDuringEachWrite, InterruptedWrite,
                         ::testing::ValuesIn(interrupts()),
                         [](const ::testing::TestParamInfo<Interrupt>& interrupt) {
                           return std::string(interrupt.param.write.name) +
                                  sigabbrev_np(interrupt.param.signalNumber);
                         });

}  // namespace
}  // namespace linkwright::testing
