/*
 * Tests the load figures for a scenario's two access links. These cover each link's per-call rate,
 * free capacity and calls that fit, the count callsThatFitAccessLinks gives, and the warning the
 * "calls" setting gets when calls overfill a link. The last test covers occupancyWithOtherCalls.
 * scenarioOf starts from a default Scenario and sets each named text on it in order.
 */
#include "scenario/shared_access_load.h"

#include <gtest/gtest.h>

#include <string>

#include "scenario/catalogue.h"
#include "scenario/setting_warning.h"
#include "scenario/settings_layer.h"

namespace linkwright {
namespace {

Scenario scenarioOf(std::initializer_list<std::pair<const char*, const char*>> settings) {
  Scenario scenario;
  for (const auto& [name, text] : settings) setSettingText(scenario, name, text);
  return scenario;
}

TEST(SharedAccessLinks, EachLinkAtTheRunsPacket) {
  // The classic 256 bytes every 20 ms on any link; G.729A's 60 IP bytes at
  // 20 ms in 2 ATM cells on ADSL and 66 bytes of PPP/HDLC on T1.
  const auto classic = sharedAccessLinks(scenarioOf({{"LocalAccOccup", "25"}}));
  ASSERT_TRUE(classic);
  EXPECT_EQ((*classic)[0].label, "Local access link");
  EXPECT_EQ((*classic)[0].type, "128k");
  EXPECT_DOUBLE_EQ((*classic)[0].callKbps, 102.4);
  // 256 bytes every 20 ms is 2048 bits per 20 ms, or 102.4 kbit/s. The 128k local link at 25 %
  // occupancy has 96 kbit/s free, too little for one call. The remote link at 0 % has 128 free,
  // enough for 1.
  EXPECT_DOUBLE_EQ((*classic)[0].freeKbps, 96);
  EXPECT_EQ((*classic)[0].callsAtFree, 0);
  EXPECT_EQ((*classic)[1].callsAtFree, 1);

  const auto own = sharedAccessLinks(scenarioOf({{"codectype", "G.729A"},
                                                 {"packetsize", "codec's own"},
                                                 {"LocalLink", "ADSL"},
                                                 {"RemoteLink", "T1"}}));
  ASSERT_TRUE(own);
  // Two ATM cells of 53 bytes are 106 bytes per 20 ms, giving 42.4 kbit/s, and 1500 / 42.4 ≈ 35.4
  // fits 35 calls.
  EXPECT_DOUBLE_EQ((*own)[0].callKbps, 42.4);
  EXPECT_EQ((*own)[0].callsAtFree, 35);
  // 66 bytes per 20 ms is 26.4 kbit/s, and 1536 / 26.4 ≈ 58.2 fits 58.
  EXPECT_DOUBLE_EQ((*own)[1].callKbps, 26.4);
  EXPECT_EQ((*own)[1].callsAtFree, 58);
  // Expected to be 35 here, the lower of the two links' counts.
  EXPECT_EQ(callsThatFitAccessLinks(scenarioOf({{"codectype", "G.729A"},
                                                {"packetsize", "codec's own"},
                                                {"LocalLink", "ADSL"},
                                                {"RemoteLink", "T1"}})),
            35);
  // A text a run refuses gives no figure; the run says why.
  EXPECT_FALSE(sharedAccessLinks(scenarioOf({{"RemoteAccOccup", "lots"}})));
}

// With two calls at 102.4 kbit/s, the 256k local link holds 204.8 and gives no warning. The 128k
// remote link fits only one call and is named.
TEST(CallsOverfill, WarnsOnTheLinksTheCallsOverfill) {
  const struct {
    const char* name;
    Scenario scenario;
    std::string expected;
  } cases[] = {
      {"one call never warns", scenarioOf({{"LocalAccOccup", "100"}}), ""},
      {"calls that fit",
       scenarioOf({{"calls", "2"}, {"LocalLink", "256k"}, {"RemoteLink", "256k"}}), ""},
      {"the remote link only", scenarioOf({{"calls", "2"}, {"LocalLink", "256k"}}),
       "Calls (calls): 2 calls need 204.8 kbit/s on the Remote access link (128k), more than "
       "its free 128 kbit/s of 128 kbit/s at 0 % occupancy, which fits 1"},
      {"both links, one busy",
       scenarioOf({{"calls", "3"}, {"LocalLink", "256k"}, {"LocalAccOccup", "50"}}),
       "Calls (calls): 3 calls need 307.2 kbit/s on the Local access link (256k), more than its "
       "free 128 kbit/s of 256 kbit/s at 50 % occupancy, which fits 1; 3 calls need 307.2 "
       "kbit/s on the Remote access link (128k), more than its free 128 kbit/s of 128 kbit/s at "
       "0 % occupancy, which fits 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The warning is asked of the "calls" setting's entry, whatever setting the case changed.
    const SettingInfo& calls = *findSetting("calls");
    EXPECT_EQ(settingWarning(calls, c.scenario), c.expected);
  }
}

TEST(OccupancyWithOtherCalls, FillsTheLinkAndNoMore) {
  const struct {
    double occupancyPct;
    double otherCalls;
    double expected;
  } cases[] = {
      {0, 0, 0}, {10, 1, 50}, {10, 2, 90}, {10, 3, 100}, {100, 1, 100}, {130, 2, 130}, {-20, 1, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.occupancyPct) + " % and " + std::to_string(c.otherCalls));
    // 102.4 kbit/s calls on a 256k link: 40 % each.
    EXPECT_DOUBLE_EQ(occupancyWithOtherCalls(c.occupancyPct, c.otherCalls, 102.4, 256), c.expected);
  }
}

}  // namespace
}  // namespace linkwright
