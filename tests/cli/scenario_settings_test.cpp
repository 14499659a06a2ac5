// Settings from --scenario and --set reach the run as the window would hold
// them. Two ways of giving the same settings must give the same run, and
// the pairs compared must differ where the settings differ.
#include <gtest/gtest.h>

#include "cli_process.h"
#include "support/entry_list.h"

namespace linkwright::testing {
namespace {

struct RunRecord {
  std::string out;
  std::string log;
  friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

RunRecord record(std::vector<std::string> args, const std::string& scenarioJson = "") {
  TemporaryDirectory directory;
  if (!scenarioJson.empty()) {
    writeFile(directory.path() / "scenario.json", scenarioJson);
    args.insert(args.begin(), {"--scenario", "scenario.json"});
  }
  args.push_back("--json");
  const CliResult result = runCli(args, directory.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  return RunRecord{result.out, readFile(directory.path() / "logfile.dat")};
}

std::vector<std::string> sets(const std::vector<std::string>& settings) {
  std::vector<std::string> args;
  for (const std::string& setting : settings) {
    args.push_back("--set");
    args.push_back(setting);
  }
  return args;
}

TEST(ScenarioFile, GivesTheSameRunAsTheSameSettingsOnTheCommandLine) {
  const RunRecord fromFile = record({}, R"({
    "LocalLan": "10BaseT Hub", "LocalLanOccup": 4, "LocalDuplex": 0,
    "RemoteLink": "T1", "RemoteAccOccup": "50", "Check3": true,
    "CoreLossRate": 2.5, "routeflap": "50mS", "routeflapinterval": "5",
    "linkfail": "300mS", "linkfailinterval": "10", "jitterbuff": "20mS", "hscale": 20
  })");
  const RunRecord fromSets = record(sets(
      {"LocalLan=10BaseT Hub", "LocalLanOccup=4", "LocalDuplex=false", "RemoteLink=T1",
       "RemoteAccOccup=50", "Check3=1", "CoreLossRate=2.5", "routeflap=50mS", "routeflapinterval=5",
       "linkfail=300mS", "linkfailinterval=10", "jitterbuff=20mS", "hscale=20"}));
  EXPECT_EQ(fromFile, fromSets);
  EXPECT_NE(fromFile, record({}));
}

TEST(ScenarioFile, SetOverridesTheFile) {
  const std::string file = R"({"CoreLossRate": "30", "Jitter": "20"})";
  EXPECT_EQ(record(sets({"CoreLossRate=1"}), file), record(sets({"CoreLossRate=1", "Jitter=20"})));
  EXPECT_NE(record({}, file), record(sets({"CoreLossRate=1", "Jitter=20"})));
}

TEST(ScenarioFile, NumberIsTakenAsTheTextItIsWrittenWith) {
  // A list given a number holds it as typed text; the error shows the text
  // exactly as the file writes it, not as the number reads back.
  TemporaryDirectory directory;
  writeFile(directory.path() / "scenario.json", R"({"codectype": 7.50E0})");
  const CliResult result = runCli({"--scenario", "scenario.json"}, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "linkwright-cli: run 1 stopped: invalid index: Codec (codectype) has no entry "
            "selected: \"7.50E0\"; entries: " +
                testing::entryList("codectype") + "\n");
}

// The local MTU matters on a busy access link: 500 bytes queue for less
// time than 1500.
const std::vector<std::string> kBusyLinks{"LocalAccOccup=60", "RemoteAccOccup=60"};

struct PairCase {
  const char* name;
  std::vector<std::string> settings;
  std::string scenarioJson;
  std::vector<std::string> equivalent;

  friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
};

class MtuPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(MtuPair, EndsAsItsEquivalent) {
  const PairCase& c = GetParam();
  std::vector<std::string> settings = kBusyLinks;
  settings.insert(settings.end(), c.settings.begin(), c.settings.end());
  std::vector<std::string> equivalent = kBusyLinks;
  equivalent.insert(equivalent.end(), c.equivalent.begin(), c.equivalent.end());
  EXPECT_EQ(record(sets(settings), c.scenarioJson), record(sets(equivalent)));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MtuPair,
    ::testing::Values(
        PairCase{"Check2OffChecksCheck1", {"Check2=0"}, "", {"Check1=1"}},
        PairCase{"Check2OnUnchecksCheck1", {"Check1=1", "Check2=1"}, "", {"Check1=1"}},
        PairCase{"Check1DecidesWhenBothGiven", {"Check2=0", "Check1=0"}, "", {"Check1=0"}},
        PairCase{"Check4OffChecksCheck3", {"Check4=false"}, "", {"Check3=1"}},
        PairCase{"Check3DecidesWhenBothGiven", {"Check3=true", "Check4=true"}, "", {"Check3=1"}},
        PairCase{"FileCheck2", {}, R"({"Check2": false})", {"Check1=1"}},
        PairCase{"FileBothBoxes", {}, R"({"Check2": 0, "Check1": 0})", {"Check1=0"}},
        // --set's box replaces the file's pair: the file's Check1 is not kept.
        PairCase{"SetReplacesFilePair", {"Check2=1"}, R"({"Check1": true})", {"Check1=0"}},
        PairCase{"OtherPairUntouched", {"Check4=0"}, R"({"Check1": 1})", {"Check1=1", "Check3=1"}}),
    [](const ::testing::TestParamInfo<PairCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST(MtuPairs, BoxesChangeTheRun) {
  // Without this the equivalences above could hold because the MTU had no
  // effect at all.
  const RunRecord neither = record(sets(kBusyLinks));
  std::vector<std::string> local = kBusyLinks;
  local.push_back("Check1=1");
  std::vector<std::string> remote = kBusyLinks;
  remote.push_back("Check3=1");
  EXPECT_NE(record(sets(local)), neither);
  EXPECT_NE(record(sets(remote)), neither);
  EXPECT_NE(record(sets(local)), record(sets(remote)));
}

// The packet settings reach the run from a file as from --set; the call
// keeps its 41.1 s at every interval, so its packets follow the interval.
TEST(PacketSettings, ReachTheRunAndKeepTheCallsDuration) {
  struct Case {
    const char* interval;
    int packets;
  };
  const Case cases[] = {
      {"10mS", 4110}, {"20mS", 2055}, {"30mS", 1370}, {"40mS", 1027}, {"60mS", 685}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    const RunRecord fromFile =
        record({}, std::string(R"({"packetinterval": ")") + c.interval +
                       R"(", "packetsize": "codec's own", "voiceheader": "cRTP"})");
    const RunRecord fromSets = record(sets({std::string("packetinterval=") + c.interval,
                                            "packetsize=codec's own", "voiceheader=cRTP"}));
    EXPECT_EQ(fromFile, fromSets);
    EXPECT_NE(fromSets.out.find("\"packets\": " + std::to_string(c.packets) + ","),
              std::string::npos)
        << fromSets.out;
  }
  // The opening values are the classic run.
  EXPECT_EQ(record(sets(
                {"packetinterval=20mS", "packetsize=classic 256 bytes", "voiceheader=IP/UDP/RTP"})),
            record({}));
}

TEST(ListSettings, TextMustMatchAnEntryExactly) {
  // " 1000BaseX" is typed text: no entry is selected and the run stops
  // where set-up asks the list.
  TemporaryDirectory directory;
  const CliResult result = runCli({"--set", "LocalLan= 1000BaseX"}, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("invalid index"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\" 1000BaseX\""), std::string::npos) << result.err;
}

}  // namespace
}  // namespace linkwright::testing
