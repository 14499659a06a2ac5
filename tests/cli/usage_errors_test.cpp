// A command line that cannot be run: status 2, the reason and the usage on
// standard error, and nothing run.
#include <gtest/gtest.h>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

// One command line that must be refused, with an optional scenario file to create first.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string scenarioJson;  // written to scenario.json when not empty
  std::string reason;        // the first line of standard error

  // gtest calls this, found by argument-dependent lookup, to print a parameter in failure
  // messages, so only the case name is shown.
  friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class UsageErrorCase : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorCase, ExitsWithTwoAndRunsNothing) {
  const UsageCase& c = GetParam();
  TemporaryDirectory directory;
  // Only the ScenarioFile cases set scenarioJson; they read it through kScenario or an explicit
  // --scenario scenario.json.
  if (!c.scenarioJson.empty()) writeFile(directory.path() / "scenario.json", c.scenarioJson);
  const CliResult result = runCli(c.args, directory.path());
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  const auto lines = splitLines(result.err);
  // At least two lines: the reason, then the usage text, whose start is checked on the second
  // line.
  ASSERT_GE(lines.size(), 2u) << result.err;
  EXPECT_EQ(lines[0], "linkwright-cli: " + c.reason);
  EXPECT_EQ(lines[1].rfind("usage: linkwright-cli [--set NAME=VALUE]...", 0), 0u) << result.err;
  // The file's absence is the check that no run took place; --help names logfile.dat as the file a
  // run writes.
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "logfile.dat"));
}

const std::vector<std::string> kScenario{"--scenario", "scenario.json"};

// Command-line mistakes, none needing a scenario file; MissingScenarioFile names one that is never
// written.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageErrorCase,
    ::testing::Values(
        UsageCase{"UnknownSetting",
                  {"--set", "LocalLAN=802.11g"},
                  "",
                  "unknown setting \"LocalLAN\" in --set \"LocalLAN=802.11g\""},
        UsageCase{
            "SetWithoutValue", {"--set", "Jitter"}, "", "--set takes NAME=VALUE, not \"Jitter\""},
        UsageCase{"ZoomZero",
                  {"--set", "hscale=0"},
                  "",
                  "Zoom (hscale) takes a whole number from 2 to 200, not \"0\""},
        UsageCase{"ZoomOne",
                  {"--set", "hscale=1"},
                  "",
                  "Zoom (hscale) takes a whole number from 2 to 200, not \"1\""},
        UsageCase{"ZoomAboveRange",
                  {"--set", "hscale=201"},
                  "",
                  "Zoom (hscale) takes a whole number from 2 to 200, not \"201\""},
        UsageCase{"ZoomNotANumber",
                  {"--set", "hscale=x"},
                  "",
                  "Zoom (hscale) takes a whole number from 2 to 200, not \"x\""},
        UsageCase{"ZoomFraction",
                  {"--set", "hscale=50.0"},
                  "",
                  "Zoom (hscale) takes a whole number from 2 to 200, not \"50.0\""},
        UsageCase{"CheckWord",
                  {"--set", "Check1=yes"},
                  "",
                  "Local access MTU Size 500 (Check1) takes 0, 1, true or false, not \"yes\""},
        UsageCase{
            "NoRuns", {"--runs", "0"}, "", "--runs takes a whole number of 1 or more, not \"0\""},
        UsageCase{"SeedBeyondRange",
                  {"--seed", "4294967296"},
                  "",
                  "--seed takes a whole number from 0 to 4294967295, not \"4294967296\""},
        UsageCase{"NegativeSeed",
                  {"--seed=-1"},
                  "",
                  "--seed takes a whole number from 0 to 4294967295, not \"-1\""},
        UsageCase{"VoiceShareWithoutCapacity",
                  {"--voice-share", "50"},
                  "",
                  "--voice-share requires --capacity"},
        UsageCase{"NoVoiceShare",
                  {"--capacity", "--voice-share", "0"},
                  "",
                  "--voice-share takes a per cent above 0 and at most 100, not \"0\""},
        UsageCase{"ErlangsBeyondBound",
                  {"--capacity", "--erlangs", "100001"},
                  "",
                  "--erlangs takes traffic from 0 to 100000 erlangs, not \"100001\""},
        UsageCase{"CertainBlocking",
                  {"--capacity", "--blocking", "100"},
                  "",
                  "--blocking takes a per cent above 0 and below 100, not \"100\""},
        UsageCase{"CapacityOfAStudy",
                  {"--sweep", "codectype=*", "--capacity"},
                  "",
                  "--capacity goes with plain runs, not a study"},
        UsageCase{"PlotWidthUnderOnePacket",
                  {"--plot-width", "4.9"},
                  "",
                  "--plot-width 4.9 holds no packet at hscale 50, where a packet takes 5 twips"},
        UsageCase{"PlotWidthUnderOnePacketAtZoom",
                  {"--plot-width", "19", "--set", "hscale=200"},
                  "",
                  "--plot-width 19 holds no packet at hscale 200, where a packet takes 20 twips"},
        UsageCase{"PlotWidthTooLarge",
                  {"--plot-width", "1000001"},
                  "",
                  "--plot-width takes at most 1000000 twips, not 1000001"},
        UsageCase{"PlotWidthNotANumber",
                  {"--plot-width", "wide"},
                  "",
                  "--plot-width takes a number of twips, not \"wide\""},
        UsageCase{"JsonAndSummary", {"--json", "--summary"}, "", "--json excludes --summary"},
        // The report is for people; --json carries its figures for programs.
        UsageCase{"JsonAndBreakdown", {"--json", "--breakdown"}, "", "--json excludes --breakdown"},
        UsageCase{
            "PacketsWithoutName", {"--packets", ""}, "", "--packets takes a file name, not \"\""},
        UsageCase{"UnknownOption",
                  {"--verbose"},
                  "",
                  "The following argument was not expected: --verbose"},
        UsageCase{"MissingScenarioFile",
                  {"--scenario", "absent.json"},
                  "",
                  "cannot read scenario file absent.json: No such file or directory"}),
    [](const ::testing::TestParamInfo<UsageCase>& testInfo) {
      // Case names must be unique within an instantiation; ZoomFraction appears in both suites,
      // which is allowed because the CommandLine/ and ScenarioFile/ prefixes keep the full names
      // apart.
      return std::string(testInfo.param.name);
    });

// Scenario-file mistakes, each reported with the file name first. JSON types are checked strictly:
// the string "1" for Check1 and the string "50" for hscale are refused here, though the same text
// is accepted on the command line.
INSTANTIATE_TEST_SUITE_P(
    ScenarioFile, UsageErrorCase,
    ::testing::Values(
        UsageCase{"MalformedJson", kScenario,
                  "{\"LocalLan\": \"10BaseT Hub\",\n  \"Jitter\": 5,\n  \"hscale\": }\n",
                  "scenario.json: malformed JSON at line 3, column 13: syntax error while "
                  "parsing value - unexpected '}'; expected '[', '{', or a literal"},
        UsageCase{"UnterminatedObject", kScenario, "{\"Jitter\": \"5\"\n",
                  "scenario.json: malformed JSON at line 2, column 1: syntax error while parsing "
                  "object - unexpected end of input; expected '}'"},
        UsageCase{"UnknownKeyUnderStrict",
                  {"--scenario", "scenario.json", "--strict"},
                  "{\"Jitter\": \"5\", \"CoreLosRate\": \"5\"}",
                  "scenario.json: unknown setting \"CoreLosRate\" stops the run; the nearest "
                  "setting is \"CoreLossRate\""},
        UsageCase{"CheckAsString", kScenario, "{\"Check1\": \"1\"}",
                  "scenario.json: Local access MTU Size 500 (Check1) takes true, false, 0 or 1, "
                  "not \"1\""},
        UsageCase{"CheckAsTwo", kScenario, "{\"LocalDuplex\": 2}",
                  "scenario.json: Local LAN duplex mismatch (LocalDuplex) takes true, false, 0 or "
                  "1, not 2"},
        UsageCase{"ZoomAsString", kScenario, "{\"hscale\": \"50\"}",
                  "scenario.json: Zoom (hscale) takes a whole number from 2 to 200, not \"50\""},
        UsageCase{"ZoomFraction", kScenario, "{\"hscale\": 50.5}",
                  "scenario.json: Zoom (hscale) takes a whole number from 2 to 200, not 50.5"},
        UsageCase{"ZoomOutOfRange", kScenario, "{\"hscale\": 201}",
                  "scenario.json: Zoom (hscale) takes a whole number from 2 to 200, not 201"},
        UsageCase{"ListAsBoolean", kScenario, "{\"LocalLan\": true}",
                  "scenario.json: Local LAN type (LocalLan) takes a string, not true"},
        UsageCase{"TextAsArray", kScenario, "{\"Jitter\": [5]}",
                  "scenario.json: Core jitter (Jitter) takes a string, not an array"},
        UsageCase{"TextAsNull", kScenario, "{\"Jitter\": null}",
                  "scenario.json: Core jitter (Jitter) takes a string, not null"},
        UsageCase{"KeyTwice", kScenario, "{\"Jitter\": \"5\", \"Jitter\": \"6\"}",
                  "scenario.json: setting \"Jitter\" is given twice"},
        UsageCase{"NotAnObject", kScenario, "[\"Jitter\", \"5\"]",
                  "scenario.json: expected an object of settings, found an array"}),
    [](const ::testing::TestParamInfo<UsageCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// --help must print to standard output, exit 0 and leave standard error empty.
TEST(Help, DocumentsEverySettingAndExitsWithZero) {
  TemporaryDirectory directory;
  const CliResult result = runCli({"--help"}, directory.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  for (const char* text :
       {"usage: linkwright-cli", "--set NAME=VALUE", "--scenario FILE", "--runs N", "--seed N",
        "--plot-width TWIPS", "--json", "--summary", "--png PREFIX", "--svg PREFIX", "--breakdown",
        "--packets FILE.csv", "mouthToEarMs", "G.114", "Example:", "logfile.dat", "Exit status",
        "ci95_low"}) {
    // Each fragment only has to appear somewhere in the help text, in any order.
    EXPECT_NE(result.out.find(text), std::string::npos) << text;
  }
  for (const char* name : {"LocalLan",
                           "LocalLanOccup",
                           "LocalDuplex",
                           "LocalLink",
                           "LocalAccOccup",
                           "LocalQoSControl",
                           "Check1",
                           "Check2",
                           "Base_Delay",
                           "Jitter",
                           "CoreLossRate",
                           "routeflap",
                           "routeflapinterval",
                           "linkfail",
                           "linkfailinterval",
                           "RemoteLink",
                           "RemoteAccOccup",
                           "RemoteQoSControl",
                           "Check3",
                           "Check4",
                           "RemoteLAN",
                           "RemoteLanOccup",
                           "RemoteDuplex",
                           "codectype",
                           "jitterbuff",
                           "packetinterval",
                           "packetsize",
                           "voiceheader",
                           "calls",
                           "hscale"}) {
    // The name must start an indented line and be followed by a space, so LocalLan cannot be
    // satisfied by the LocalLanOccup entry.
    EXPECT_NE(result.out.find("\n  " + std::string(name) + " "), std::string::npos) << name;
  }
  // Asking for help runs nothing, so no logfile.dat appears.
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "logfile.dat"));
}

}  // namespace
}  // namespace linkwright::testing
