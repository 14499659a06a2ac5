// A run that stops: status 1, the kind in words on standard error, no
// further run, and the log as the window would leave it.
#include <gtest/gtest.h>

#include "cli_process.h"
#include "support/entry_list.h"

namespace linkwright::testing {
namespace {

// Written as the log before each run, so the test can tell a log the run emptied from one it never
// opened.
constexpr char kEarlierLog[] = " 1 \r\n";

// kEmpty means the run had cleared the log before it stopped; kUntouched means it stopped before
// the log was opened, as in the codec case.
enum class LogAfter { kEmpty, kUntouched };

struct ErrorCase {
  const char* name;
  std::vector<std::string> settings;
  std::string message;  // what standard error holds after "run 1 stopped: "
  LogAfter log;
  std::string warning = "";  // the warning printed before the run, if any

  // Lets a failing case print as its name instead of as raw bytes.
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class RunErrorCase : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RunErrorCase, StopsWithStatusOneAndLeavesTheLog) {
  const ErrorCase& c = GetParam();
  TemporaryDirectory directory;
  writeFile(directory.path() / "logfile.dat", kEarlierLog);
  std::vector<std::string> args;
  // Each setting becomes its own --set pair, e.g. {"LocalLanOccup=12abc"} gives --set
  // LocalLanOccup=12abc.
  for (const std::string& setting : c.settings) {
    args.push_back("--set");
    args.push_back(setting);
  }
  // Three runs are asked for, so the exact match of standard error below also proves that runs 2
  // and 3 never started.
  args.push_back("--runs");
  args.push_back("3");
  const CliResult result = runCli(args, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  // A warning line, when the case has one, must come before the stopped line; with none, standard
  // error holds that one line alone.
  const std::string warning =
      c.warning.empty() ? "" : "linkwright-cli: warning: " + c.warning + "\n";
  EXPECT_EQ(result.err, warning + "linkwright-cli: run 1 stopped: " + c.message + "\n");
  EXPECT_EQ(result.out, kResultHeader);  // no line for a run that did not end
  const std::string log = readFile(directory.path() / "logfile.dat");
  // The log is compared whole: either emptied, or still the earlier text byte for byte.
  EXPECT_EQ(log, c.log == LogAfter::kEmpty ? "" : kEarlierLog);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RunErrorCase,
    ::testing::Values(
        ErrorCase{"NonNumericOccupancy",
                  {"LocalLanOccup=12abc"},
                  "type mismatch: Local LAN occupancy (LocalLanOccup) is not a number: \"12abc\"",
                  LogAfter::kEmpty},
        ErrorCase{"TypedLanText",
                  {"RemoteLAN=100BaseT hub"},
                  "invalid index: Remote LAN type (RemoteLAN) has no entry selected: "
                  "\"100BaseT hub\"; entries: " +
                      testing::entryList("RemoteLAN") + "; did you mean \"100BaseT Hub\"?",
                  LogAfter::kEmpty,
                  "Remote LAN type (RemoteLAN): \"100BaseT hub\" is not an entry; did you mean "
                  "\"100BaseT Hub\"?"},
        // The codec is read before the log is created.
        ErrorCase{"TypedCodec",
                  {"codectype=G729A"},
                  "invalid index: Codec (codectype) has no entry selected: \"G729A\"; "
                  "entries: " +
                      testing::entryList("codectype") + "; did you mean \"G.729A\"?",
                  LogAfter::kUntouched},
        ErrorCase{"AccessOccupancyOfMinusOne",
                  {"LocalAccOccup=-1"},
                  "division by zero: Local access occupancy (LocalAccOccup) makes a divisor "
                  "zero: \"-1\"",
                  LogAfter::kEmpty,
                  "Local access occupancy (LocalAccOccup): -1 lies outside 0 to 100 %: a negative "
                  "occupancy never congests the segment, which runs as idle or quieter"},
        ErrorCase{"DelayBeyondDouble",
                  {"Base_Delay=1e999"},
                  "overflow: Core delay (Base_Delay) is out of range: \"1e999\"",
                  LogAfter::kEmpty}),
    [](const ::testing::TestParamInfo<ErrorCase>& testInfo) {
      // Each case's name becomes the test's name, so names must stay unique within the suite and
      // made of letters and digits only.
      return std::string(testInfo.param.name);
    });

TEST(RunErrors, LogThatCannotBeCreatedIsAFileError) {
  TemporaryDirectory directory;
  // A directory where the log should be makes opening the log fail.
  std::filesystem::create_directory(directory.path() / "logfile.dat");
  const CliResult result = runCli({"--json"}, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  // With --json nothing reaches standard output when the only run stops.
  EXPECT_EQ(result.out, "");
  // Only the prefix and the file's name are checked; the rest of the message is not pinned down.
  EXPECT_EQ(result.err.rfind("linkwright-cli: run 1 stopped: file error: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("logfile.dat"), std::string::npos) << result.err;
}

TEST(RunErrors, SummaryIsNotPrintedForRunsThatStopped) {
  TemporaryDirectory directory;
  // The setting stops run 1, so neither the second run nor the summary is reached.
  const CliResult result =
      runCli({"--summary", "--runs", "2", "--set", "LocalLanOccup=x"}, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  // Standard output stays empty: no summary and no line for either run.
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace linkwright::testing
