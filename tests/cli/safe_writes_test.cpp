// Files written for the user are complete or absent: under every fault the
// program says which file and why, with status 1 (a write that failed) or 2
// (a command line that cannot be run), the old file stays as it was and no
// partial file is left beside it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "support/device_node.h"
#include "support/unwritable_directory.h"

namespace linkwright::testing {
namespace {

namespace fs = std::filesystem;

// Put in place before a run, so that the snapshot shows whether the file was replaced.
constexpr char kOldText[] = "the old file\n";

// A file's contents as a failure shows them: short, with the size.
std::string summary(const std::string& contents) {
  // Keeps the first 40 characters and the full size, so a partial write still shows in a short
  // failure message, e.g. kOldText gives "the old file\n (13 bytes)".
  return contents.substr(0, 40) + " (" + std::to_string(contents.size()) + " bytes)";
}

// Every file under `directory` with its contents (a link as "-> target").
std::map<std::string, std::string> snapshot(const fs::path& directory) {
  // A std::map sorts entries by name, so two snapshots compare equal whatever order the directory
  // is read in.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // Links are checked first and recorded by their target, not followed, so a link must stay a
    // link and its target is never read.
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = summary(readFile(entry.path()));
    } else {
      // FIFOs, directories and devices are recorded only as present, never read.
      files[name] = "(not a file)";
    }
  }
  return files;
}

struct WriteFault {
  const char* name;
  std::vector<std::string> args;
  // Lays out the fault in the run's directory; false when the machine cannot
  // give it (the reason in `why`).
  std::function<bool(const fs::path&, std::string& why)> layOut;
  // 1 when a write failed, 2 when the command line is refused before anything runs.
  int status;
  std::string message;      // the first line of standard error
  // Set when the run gets far enough to create its default log, which is then dropped from the
  // after snapshot. LogOnFullDisk leaves it false, since its logfile.dat is a link already present
  // before the run.
  bool logWritten = false;  // the run's own logfile.dat may appear

  friend void PrintTo(const WriteFault& c, std::ostream* os) { *os << c.name; }
};

class FileFault : public ::testing::TestWithParam<WriteFault> {};

TEST_P(FileFault, NamesTheFileAndLeavesTheOldOneWhole) {
  const WriteFault& c = GetParam();
  TemporaryDirectory directory;
  std::string why;
  // A fault the machine cannot set up skips the case instead of failing it.
  if (!c.layOut(directory.path(), why)) GTEST_SKIP() << why;
  const auto before = snapshot(directory.path());

  const CliResult result = runCli(c.args, directory.path());

  // The program must end by exiting, not by being killed by a signal.
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, c.status) << result.err;
  // ASSERT, so that front() is never called on an empty list.
  ASSERT_FALSE(splitLines(result.err).empty());
  // Only the first line is compared; any lines after it are free.
  EXPECT_EQ(splitLines(result.err).front(), "linkwright-cli: " + c.message);
  auto after = snapshot(directory.path());
  if (c.logWritten) after.erase("logfile.dat");
  // Nothing replaced, nothing half-written left beside it.
  EXPECT_EQ(after, before);
}

// For faults that need nothing laid out, such as reading /dev/zero.
bool nothing(const fs::path&, std::string&) {
  return true;
}

// Links `names` to a full device of the test's own, made beside them.
std::function<bool(const fs::path&, std::string&)> linkToFullDevice(
    std::vector<std::string> names) {
  // Names are captured by value, so the lambda keeps its own copy after faults() returns.
  return [names](const fs::path& directory, std::string& why) {
    const DeviceNode full(directory, "full", DeviceKind::kFull);
    if (!full.path()) {
      why = full.whyNot();
      return false;
    }
    // Each name becomes a link to the device, so writing through it fails with the no-space error
    // expected below.
    for (const std::string& name : names) fs::create_symlink(*full.path(), directory / name);
    return true;
  };
}

// Fills each named file with kOldText, so a refused command line can be shown to leave them as
// they were.
std::function<bool(const fs::path&, std::string&)> oldFiles(std::vector<std::string> names) {
  return [names](const fs::path& directory, std::string&) {
    for (const std::string& name : names) writeFile(directory / name, kOldText);
    return true;
  };
}

// The system's text for the no-space error, shared by all the full-device cases.
const std::string kNoSpace = "No space left on device";

// Built by a function so that cases can be appended under the build's optional features.
std::vector<WriteFault> faults() {
  std::vector<WriteFault> cases{
      {"PacketsOnFullDisk",
       {"--packets", "packets.csv"},
       linkToFullDevice({"packets.csv"}),
       1,
       "run 1 stopped: file error: cannot write \"packets.csv\": " + kNoSpace,
       true},
      {"PacketsIntoDirectory",
       {"--packets", "packets.csv"},
       [](const fs::path& directory, std::string&) {
         // A directory stands where the output file should go; create_directory returns false if
         // it could not be made, which skips the case.
         return fs::create_directory(directory / "packets.csv");
       },
       1,
       "file error: cannot write \"packets.csv\": Is a directory"},
      {"SvgOnFullDisk",
       {"--svg", "plot"},
       linkToFullDevice({"plot-delay.svg"}),
       1,
       "file error: cannot write \"plot-delay.svg\": " + kNoSpace,
       true},
      {"LogOnFullDisk",
       {},
       linkToFullDevice({"logfile.dat"}),
       1,
       "run 1 stopped: file error: cannot write \"logfile.dat\": " + kNoSpace},
      {"ScenarioIsAFifo",
       {"--scenario", "fifo.json"},
       [](const fs::path& directory, std::string&) {
         // mkfifo returns 0 on success, and any other result skips the case.
         return mkfifo((directory / "fifo.json").c_str(), 0600) == 0;
       },
       2,
       "cannot read scenario file fifo.json: it is a named pipe (FIFO), not a file"},
      {"ScenarioIsADirectory",
       {"--scenario", "settings"},
       [](const fs::path& directory, std::string&) {
         return fs::create_directory(directory / "settings");
       },
       2,
       "cannot read scenario file settings: it is a directory, not a file"},
      {"ScenarioIsADevice",
       {"--scenario", "/dev/zero"},
       nothing,
       2,
       "cannot read scenario file /dev/zero: it is a character device, not a file"},
      {"ScenarioTooLarge",
       {"--scenario", "big.json"},
       [](const fs::path& directory, std::string&) {
         // One mebibyte of spaces plus the two braces makes 1048578 bytes, two over the limit.
         writeFile(directory / "big.json", "{" + std::string(1024 * 1024, ' ') + "}");
         return true;
       },
       2,
       "cannot read scenario file big.json: it holds 1048578 bytes; a scenario file holds at "
       "most 1 MiB (1048576 bytes)"},
      {"PacketsAndLogOnOnePath",
       {"--packets", "same.dat", "--log", "same.dat"},
       oldFiles({"same.dat"}),
       2,
       "--log same.dat and --packets same.dat name one file: give each output its own"},
      {"PacketsOnTheDefaultLog",
       {"--packets", "logfile.dat"},
       oldFiles({"logfile.dat"}),
       2,
       "--log logfile.dat and --packets logfile.dat name one file: give each output its own"},
      {"PacketsOverTheScenario",
       {"--scenario", "my.json", "--packets", "./my.json"},
       [](const fs::path& directory, std::string&) {
         // "./my.json" differs from "my.json" as text yet is refused, so the check compares the
         // files named, not their spelling.
         writeFile(directory / "my.json", "{}");
         return true;
       },
       2,
       "--packets ./my.json would replace the --scenario file my.json: give it another name"},
      {"PacketsThroughALinkToTheLog",
       {"--packets", "alias.csv"},
       [](const fs::path& directory, std::string&) {
         writeFile(directory / "logfile.dat", kOldText);
         // A relative link from alias.csv to the default log, so --packets names the log by
         // another name.
         fs::create_symlink("logfile.dat", directory / "alias.csv");
         return true;
       },
       2,
       "--log logfile.dat and --packets alias.csv name one file: give each output its own"},
      {"PacketsThroughALinkToALogNotWrittenYet",
       {"--packets", "l.csv", "--log", "lg.dat"},
       [](const fs::path& directory, std::string&) {
         // The link points at a log that does not exist yet, so the check must follow a dangling
         // link to its end.
         fs::create_symlink("lg.dat", directory / "l.csv");
         return true;
       },
       2,
       "--log lg.dat and --packets l.csv name one file: give each output its own"},
      {"SvgThroughLinksToALogNotWrittenYet",
       {"--svg", "p", "--log", "logs/lg.dat"},
       [](const fs::path& directory, std::string&) {
         // A link to a link, through a linked folder, to a file not there.
         fs::create_directory(directory / "real");
         fs::create_directory_symlink("real", directory / "logs");
         fs::create_symlink("hop", directory / "p-quality.svg");
         // p-quality.svg leads through hop to real/lg.dat, and logs/lg.dat reaches the same place
         // through the linked folder, so both outputs end at one path.
         fs::create_symlink("real/lg.dat", directory / "hop");
         return true;
       },
       2,
       "--log logs/lg.dat and --svg p-quality.svg name one file: give each output its own"},
      {"PacketsAsAHardLinkOfTheLog",
       {"--packets", "hard.csv", "--log", "run.log"},
       [](const fs::path& directory, std::string&) {
         writeFile(directory / "run.log", kOldText);
         // Two names for one file with no link to follow; only comparing the files themselves, not
         // their paths, can catch it.
         fs::create_hard_link(directory / "run.log", directory / "hard.csv");
         return true;
       },
       2,
       "--log run.log and --packets hard.csv name one file: give each output its own"},
  };
#ifdef LINKWRIGHT_CLI_HAS_PNG
  // PNG cases exist only when the program is built with PNG output.
  cases.push_back({"PngOnFullDisk",
                   {"--png", "plot"},
                   linkToFullDevice({"plot-delay.png"}),
                   1,
                   "file error: cannot write \"plot-delay.png\": " + kNoSpace,
                   true});
  cases.push_back({"PngAndSvgOnOneFile",
                   {"--png", "plot", "--svg", "plot"},
                   [](const fs::path& directory, std::string&) {
                     writeFile(directory / "plot-delay.png", kOldText);
                     // plot-delay.svg links to plot-delay.png, so --png and --svg given the same
                     // prefix would write one file.
                     fs::create_symlink("plot-delay.png", directory / "plot-delay.svg");
                     return true;
                   },
                   2,
                   "--png plot-delay.png and --svg plot-delay.svg name one file: give each "
                   "output its own"});
#endif
#ifdef LINKWRIGHT_CLI_HAS_CHART
  // Here the message starts with --plot and has no "file error" prefix; the sweep of two codecs
  // makes the chart that is written.
  cases.push_back({"PlotOnFullDisk",
                   {"--sweep", "codectype=G.711PLC,G.729A", "--runs", "1", "--set", "hscale=200",
                    "--plot", "study.svg"},
                   linkToFullDevice({"study.svg"}),
                   1,
                   "--plot: cannot write study.svg: " + kNoSpace});
#endif
  return cases;
}

// faults() is called once, when the suite is instantiated.
INSTANTIATE_TEST_SUITE_P(Faults, FileFault, ::testing::ValuesIn(faults()),
                         [](const ::testing::TestParamInfo<WriteFault>& testInfo) {
                           return std::string(testInfo.param.name);
                         });

// As root a directory's mode binds nothing: /sys stands in when mounted.
TEST(OutputFiles, ReadOnlyDirectoryIsAFileErrorBeforeAnyRun) {
  TemporaryDirectory directory;
  const UnwritableDirectory locked(directory.path());
  if (!locked.path()) GTEST_SKIP() << locked.whyNot();
  // An absolute path, since the locked directory may lie outside the run's own directory.
  const std::string packets = (*locked.path() / "packets.csv").string();
  const CliResult result = runCli({"--packets", packets}, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  // The whole of standard error is one line with no "run 1 stopped" prefix, because the write is
  // refused before run 1 begins.
  EXPECT_EQ(result.err,
            "linkwright-cli: file error: cannot write \"" + packets + "\": Permission denied\n");
  EXPECT_EQ(result.out, "");  // not even the header: no run was started
  // No empty or partial file is left at the path.
  EXPECT_FALSE(fs::exists(packets));
}

// A character device may take many outputs: nothing is replaced there.
TEST(OutputFiles, ANullDeviceTakesSeveralOutputs) {
  TemporaryDirectory directory;
  TemporaryDirectory devices;  // apart, so the run's folder holds only what it writes
  const DeviceNode null(devices.path(), "null", DeviceKind::kNull);
  if (!null.path()) GTEST_SKIP() << null.whyNot();
  const std::string device = null.path()->string();
  // The same device for two outputs is allowed here, though two outputs sharing one regular file
  // are refused.
  const CliResult result = runCli({"--packets", device, "--log", device}, directory.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // --log points at the device, so no default logfile.dat appears and no temporary file is left in
  // the run's directory.
  EXPECT_TRUE(fs::is_empty(directory.path()));
  // Still a character device, so the output was written to it, not put in its place.
  EXPECT_TRUE(fs::is_character_file(device));
  // The device's directory holds only the node itself: nothing was written beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(devices.path()), fs::directory_iterator{}), 1);
}

// A good write replaces the old file whole and keeps a link a link.
TEST(OutputFiles, ReplaceTheOldFileThroughItsLink) {
  TemporaryDirectory directory;
  fs::create_directory(directory.path() / "kept");
  writeFile(directory.path() / "kept" / "packets.csv", kOldText);
  // A relative link, so packets.csv resolves to kept/packets.csv.
  fs::create_symlink("kept/packets.csv", directory.path() / "packets.csv");
  const CliResult result = runCli({"--packets", "packets.csv"}, directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The name is still a link, so the new table went to its target instead of replacing the link.
  EXPECT_TRUE(fs::is_symlink(directory.path() / "packets.csv"));
  const std::string table = readFile(directory.path() / "kept" / "packets.csv");
  EXPECT_EQ(table.rfind("run,index,fate,", 0), 0u);
  // The header line plus the default run's 2055 packets.
  EXPECT_EQ(splitLines(table).size(), 2056u);
  // kept holds only the table, so no temporary file is left beside the target.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(directory.path() / "kept"), fs::directory_iterator{}),
      1);
}

}  // namespace
}  // namespace linkwright::testing
