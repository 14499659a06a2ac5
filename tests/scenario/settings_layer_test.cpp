/*
 * Checks how a file layer and a command-line layer of settings resolve into one Scenario. layerOf
 * turns each "Name=value" text into a setting and sets it, in the order given. resolveScenario
 * takes the file layer first and the command-line layer second. The first test walks a table of
 * layer contents against the four MTU check boxes. The second checks plain settings, where the
 * command line wins over the file and the file wins over the opening values.
 */
#include "scenario/settings_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace linkwright {
namespace {

SettingsLayer layerOf(const std::vector<std::string>& assignments) {
  SettingsLayer layer;
  // Assignments go in one by one in list order, so a later text for the same name counts, as the
  // case with Check1=1 then Check1=0 expects.
  for (const std::string& assignment : assignments) layer.set(parseSettingAssignment(assignment));
  return layer;
}

// Each pair comes whole from the upper layer that mentions either box;
// there the 500 box decides, and a 1500 box alone sets its partner opposite.
TEST(MtuRule, EachPairComesWholeFromTheUpperLayerThatMentionsIt) {
  const struct {
    const char* label;
    std::vector<std::string> file;
    std::vector<std::string> commandLine;
    // check1 to check4 are the expected localMtu500, localMtu1500, remoteMtu500 and remoteMtu1500,
    // in that order.
    bool check1, check2, check3, check4;
  } cases[] = {
      {"neither layer", {}, {}, false, true, false, true},
      {"500 box alone", {"Check1=1"}, {}, true, false, false, true},
      {"1500 box alone", {"Check4=0"}, {}, false, true, true, false},
      {"1500 box at its opening value", {"Check2=1"}, {}, false, true, false, true},
      {"both boxes: 500 decides", {"Check1=1", "Check2=1"}, {}, true, false, false, true},
      {"both boxes, 1500 first", {"Check4=1", "Check3=1"}, {}, false, true, true, false},
      {"both unchecked: 500 decides", {"Check3=0", "Check4=0"}, {}, false, true, false, true},
      {"command line replaces the pair",
       {"Check1=1", "Check2=0"},
       {"Check2=1"},
       false,
       true,
       false,
       true},
      {"command line's 500 box over the file's",
       {"Check3=1"},
       {"Check3=0"},
       false,
       true,
       false,
       true},
      {"each pair from its own layer",
       {"Check1=1", "Check3=1"},
       {"Check4=1"},
       true,
       false,
       false,
       true},
      {"later --set of a box replaces the earlier",
       {},
       {"Check1=1", "Check1=0"},
       false,
       true,
       false,
       true},
      {"file's other pair untouched", {"Check2=0"}, {"Check3=1"}, true, false, true, false},
  };
  // In "command line replaces the pair", the file's Check1=1 is dropped because the command line
  // mentions Check2. That leaves the local 1500 box checked and the 500 box unchecked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Scenario s = resolveScenario(layerOf(c.file), layerOf(c.commandLine));
    EXPECT_EQ(s.localMtu500, c.check1);
    EXPECT_EQ(s.localMtu1500, c.check2);
    EXPECT_EQ(s.remoteMtu500, c.check3);
    EXPECT_EQ(s.remoteMtu1500, c.check4);
  }
}

TEST(ResolveScenario, CommandLineOverTheFileOverTheOpeningValues) {
  const Scenario s =
      resolveScenario(layerOf({"CoreLossRate=30", "Jitter=20", "LocalLan=100BaseT Hub"}),
                      layerOf({"CoreLossRate=1", "RemoteLAN=Token Ring", "CoreLossRate=2"}));
  Scenario expected;
  expected.coreLossPct = "2";
  expected.coreJitterMs = "20";
  // The file's "100BaseT Hub" is expected as entry 2 of kLanTypes, while "Token Ring" is expected
  // as typed text.
  expected.localLanType = ListSetting::entry(kLanTypes, 2);
  expected.remoteLanType = ListSetting::typed("Token Ring");
  EXPECT_EQ(s, expected);
}

}  // namespace
}  // namespace linkwright
