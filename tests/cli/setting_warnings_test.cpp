// Warnings about how a setting's text is read: on standard error before the
// first run, results unchanged; under --strict a usage error instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"
#include "scenario/setting_registry.h"

namespace linkwright::testing {
namespace {

// Fixed options for every run in this suite: the seed 7 makes two runs with the same settings
// print the same output, which the sameAs comparison relies on.
const std::vector<std::string> kQuickRun{"--plot-width", "500", "--seed", "7"};

// Copies the quick-run options, then adds one --set assignment, then any extra options such as
// --strict. Each call runs in a fresh temporary directory, so no file from an earlier call is
// seen.
CliResult runWith(const std::string& assignment, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = kQuickRun;
  args.insert(args.end(), {"--set", assignment});
  args.insert(args.end(), extra.begin(), extra.end());
  TemporaryDirectory directory;
  return runCli(args, directory.path());
}

// kRun means the process runs and exits with status 0. kRunError means the run itself stops, with
// status 1 and a "run 1 stopped" message. That is how settings read strictly, such as occupancies
// and Base_Delay, report text they cannot read.
enum class Ends { kRun, kRunError };

// One setting text and its expected outcome. The warning field holds only the message body: the
// test adds the "linkwright-cli: warning: " prefix and the trailing newline.
struct WarningCase {
  const char* setting;
  const char* text;
  const char* sameAs;   // a clean text read as the same number, or "" for none
  const char* warning;  // "" for none
  Ends ends;

  // gtest calls this to name a failing parameter as setting=text, for example "Jitter=5 ms",
  // instead of printing the struct's raw bytes.
  friend void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.setting << "=" << c.text; }
};

class SettingWarningLine : public ::testing::TestWithParam<WarningCase> {};

// For a kRun case, three things must hold: the status is 0, standard error is exactly the expected
// warning line or nothing, and standard output is unchanged. Unchanged means it equals the output
// for the clean text whenever sameAs gives one.
TEST_P(SettingWarningLine, IsPrintedBeforeTheRunAndChangesNoResult) {
  const WarningCase& c = GetParam();
  const CliResult result = runWith(std::string(c.setting) + "=" + c.text);
  // An empty warning field means no warning, so standard error must then be empty.
  const std::string warning =
      *c.warning == '\0' ? "" : "linkwright-cli: warning: " + std::string(c.warning) + "\n";
  // A run error is checked only by its prefix, because the reason after "stopped: " is not fixed
  // by this case. Returning early skips the output checks, which do not apply to a stopped run.
  if (c.ends == Ends::kRunError) {
    EXPECT_EQ(result.exitStatus, 1);
    // rfind with start position 0 can only match at index 0, so this is a starts-with check.
    EXPECT_EQ(result.err.rfind("linkwright-cli: run 1 stopped: ", 0), 0u) << result.err;
    return;
  }
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, warning);
  // The quick run prints exactly two lines. ASSERT ends the case here, so the comparison below
  // never runs on broken output.
  ASSERT_EQ(splitLines(result.out).size(), 2u) << result.out;
  // For example, Jitter "5 ms" must print exactly what Jitter "5" prints, because "5 ms" is read
  // as 5. The warning is the only difference between the two runs.
  if (*c.sameAs != '\0') {
    // Runs with the same seed as the first run, so any difference in output comes from how the
    // text was read.
    const CliResult clean = runWith(std::string(c.setting) + "=" + c.sameAs);
    EXPECT_EQ(result.out, clean.out);
  }
}

// Every text setting, its text read in part, not at all, out of range, fine.
// Occupancies and the core delay are read strictly: the run error says it.
INSTANTIATE_TEST_SUITE_P(
    EveryTextSetting, SettingWarningLine,
    ::testing::Values(
        WarningCase{"LocalLanOccup", "12abc", "", "", Ends::kRunError},
        WarningCase{"LocalLanOccup", "abc", "", "", Ends::kRunError},
        WarningCase{"LocalLanOccup", "101", "",
                    "Local LAN occupancy (LocalLanOccup): 101 lies outside 0 to 100 %: the LAN is "
                    "congested beyond saturation",
                    Ends::kRun},
        WarningCase{"LocalLanOccup", "30", "", "", Ends::kRun},
        WarningCase{"LocalAccOccup", "5x", "", "", Ends::kRunError},
        WarningCase{"LocalAccOccup", "x", "", "", Ends::kRunError},
        WarningCase{"LocalAccOccup", "120", "",
                    "Local access occupancy (LocalAccOccup): 120 lies outside 0 to 100 %: the "
                    "link is congested beyond saturation",
                    Ends::kRun},
        WarningCase{"LocalAccOccup", "40", "", "", Ends::kRun},
        WarningCase{"Base_Delay", "50ms", "", "", Ends::kRunError},
        WarningCase{"Base_Delay", "ms", "", "", Ends::kRunError},
        WarningCase{"Base_Delay", "-20", "",
                    "Core delay (Base_Delay): -20 lies below 0 ms: a negative value shortens the "
                    "delay, which no real path does",
                    Ends::kRun},
        WarningCase{"Base_Delay", "80", "", "", Ends::kRun},
        WarningCase{"Jitter", "5 ms", "5", "Core jitter (Jitter): \"5 ms\" is read as 5",
                    Ends::kRun},
        WarningCase{"Jitter", "none", "0", "Core jitter (Jitter): \"none\" is read as 0",
                    Ends::kRun},
        WarningCase{"Jitter", "-3", "",
                    "Core jitter (Jitter): -3 lies below 0 ms: a negative value shortens the "
                    "delay, which no real path does",
                    Ends::kRun},
        WarningCase{"Jitter", "10", "", "", Ends::kRun},
        WarningCase{"CoreLossRate", "0.5abc", "0.5",
                    "Core loss (CoreLossRate): \"0.5abc\" is read as 0.5", Ends::kRun},
        WarningCase{"CoreLossRate", "abc", "0", "Core loss (CoreLossRate): \"abc\" is read as 0",
                    Ends::kRun},
        WarningCase{"CoreLossRate", "150", "",
                    "Core loss (CoreLossRate): 150 lies outside 0 to 100 %: a loss above 100 % "
                    "loses every packet in the core",
                    Ends::kRun},
        WarningCase{"CoreLossRate", "2", "", "", Ends::kRun},
        WarningCase{"routeflapinterval", "2s", "2",
                    "Route flap interval (routeflapinterval): \"2s\" is read as 2", Ends::kRun},
        WarningCase{"routeflapinterval", "abc", "0",
                    "Route flap interval (routeflapinterval): \"abc\" is read as 0; 0 is not "
                    "above 0 s: the event happens at every packet",
                    Ends::kRun},
        WarningCase{"routeflapinterval", "-1", "",
                    "Route flap interval (routeflapinterval): -1 is not above 0 s: the event "
                    "happens at every packet",
                    Ends::kRun},
        WarningCase{"routeflapinterval", "5", "", "", Ends::kRun},
        WarningCase{"linkfailinterval", "3.5 s", "3.5",
                    "Link failure interval (linkfailinterval): \"3.5 s\" is read as 3.5",
                    Ends::kRun},
        WarningCase{"linkfailinterval", "often", "0",
                    "Link failure interval (linkfailinterval): \"often\" is read as 0; 0 is not "
                    "above 0 s: the event happens at every packet",
                    Ends::kRun},
        WarningCase{"linkfailinterval", "0", "",
                    "Link failure interval (linkfailinterval): 0 is not above 0 s: the event "
                    "happens at every packet",
                    Ends::kRun},
        WarningCase{"linkfailinterval", "20", "", "", Ends::kRun},
        WarningCase{"RemoteAccOccup", "1,5", "", "", Ends::kRunError},
        WarningCase{"RemoteAccOccup", "", "", "", Ends::kRunError},
        WarningCase{"RemoteAccOccup", "100.5", "",
                    "Remote access occupancy (RemoteAccOccup): 100.5 lies outside 0 to 100 %: "
                    "the link is congested beyond saturation",
                    Ends::kRun},
        WarningCase{"RemoteAccOccup", "10", "", "", Ends::kRun},
        WarningCase{"RemoteLanOccup", "7%", "", "", Ends::kRunError},
        WarningCase{"RemoteLanOccup", "%", "", "", Ends::kRunError},
        WarningCase{"RemoteLanOccup", "-2", "",
                    "Remote LAN occupancy (RemoteLanOccup): -2 lies outside 0 to 100 %: a "
                    "negative occupancy never congests the segment, which runs as idle or quieter",
                    Ends::kRun},
        WarningCase{"RemoteLanOccup", "50", "", "", Ends::kRun}));

// CoreLossRate is given before Jitter, yet the Jitter message is expected first, so the messages
// do not follow the order of the arguments. Under --strict each message loses the "warning: "
// prefix, and the usage text follows them.
TEST(Strict, MakesEveryWarningAUsageErrorBeforeAnyRun) {
  TemporaryDirectory directory;
  const CliResult result =
      runCli({"--strict", "--set", "CoreLossRate=0.5abc", "--set", "Jitter=-1"}, directory.path());
  // Status 2 marks a usage error, as opposed to 1 for a stopped run.
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  const auto lines = splitLines(result.err);
  // At least three lines are needed so that lines[2] below is in bounds.
  ASSERT_GE(lines.size(), 3u) << result.err;
  EXPECT_EQ(lines[0],
            "linkwright-cli: Core jitter (Jitter): -1 lies below 0 ms: a negative value shortens "
            "the delay, which no real path does");
  EXPECT_EQ(lines[1], "linkwright-cli: Core loss (CoreLossRate): \"0.5abc\" is read as 0.5");
  EXPECT_EQ(lines[2].rfind("usage: linkwright-cli", 0), 0u) << result.err;
  // With no logfile.dat in the directory, the refusal came before any run started.
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "logfile.dat"));
}

// A value that draws no warning leaves --strict with nothing to refuse. The output must then equal
// the output without --strict, and standard error must stay empty.
TEST(Strict, RunsAsUsualWithoutWarnings) {
  const CliResult strict = runWith("CoreLossRate=1", {"--strict"});
  const CliResult usual = runWith("CoreLossRate=1");
  EXPECT_EQ(strict.exitStatus, 0) << strict.err;
  EXPECT_EQ(strict.err, "");
  EXPECT_EQ(strict.out, usual.out);
}

// A list setting's text that matches an entry except for letter case is refused under --strict.
// The message suggests the entry's own spelling, here "G.729A" for "g.729a".
TEST(Strict, RefusesAListTextThatDiffersFromAnEntryByCase) {
  const CliResult result = runWith("codectype=g.729a", {"--strict"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(splitLines(result.err).at(0),
            "linkwright-cli: Codec (codectype): \"g.729a\" is not an entry; did you mean "
            "\"G.729A\"?");
}

// The line that opens a setting's block in the --list-settings output: the name, two spaces, the
// label, then a newline.
std::string headingOf(const SettingInfo& setting) {
  return std::string(setting.name) + "  " + std::string(setting.label) + "\n";
}

// The blocks must appear in the same order as allSettings, because each heading is searched for
// only past the previous one. The option only lists settings, so it exits 0 with nothing on
// standard error.
TEST(ListSettings, DescribesEveryRegistryEntryInItsOwnBlock) {
  TemporaryDirectory directory;
  const CliResult result = runCli({"--list-settings"}, directory.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  const auto settings = allSettings();
  std::size_t from = 0;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const SettingInfo& setting = settings[i];
    SCOPED_TRACE(std::string(setting.name));
    // Searching from "from" keeps the order. A heading that appears only before the previous block
    // counts as missing.
    const auto at = result.out.find(headingOf(setting), from);
    ASSERT_NE(at, std::string::npos);
    // The heading must begin a line, so a name that happens to end some other text line does not
    // match.
    EXPECT_TRUE(at == 0 || result.out[at - 1] == '\n');
    // The block ends at the next setting's heading, searched for from this heading onward. For the
    // last setting the block runs to the end of the output.
    const auto end = i + 1 < settings.size() ? result.out.find(headingOf(settings[i + 1]), at)
                                             : std::string::npos;
    // When end is npos it is passed as the length, and substr then takes the rest of the output.
    const std::string block = result.out.substr(at, end == std::string::npos ? end : end - at);
    // openingValueText renders the setting's opening value, and the block must show it quoted.
    EXPECT_NE(block.find("opening value: \"" + openingValueText(setting) + "\""), std::string::npos)
        << block;
    // The help text must stand on its own line, indented two spaces.
    EXPECT_NE(block.find("\n  " + std::string(setting.help) + "\n"), std::string::npos) << block;
    if (!setting.unit.empty()) {
      EXPECT_NE(block.find("unit: " + std::string(setting.unit)), std::string::npos) << block;
    }
    // Comparing two bools catches both cases: a range line missing where the setting has a range,
    // and a range line present where it has none.
    EXPECT_EQ(block.find("range: ") != std::string::npos, setting.range.has_value()) << block;
    // Every catalogue entry's text must appear somewhere in the block.
    for (const CatalogueEntry& entry : setting.catalogue) {
      EXPECT_NE(block.find(std::string(entry.text)), std::string::npos) << entry.text;
    }
    // Moving one character past this heading means it cannot be matched again, while the next
    // heading can still follow directly after it.
    from = at + 1;
  }
  // Listing settings starts no run, so no log file is written.
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "logfile.dat"));
}

}  // namespace
}  // namespace linkwright::testing
