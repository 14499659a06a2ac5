/*
 * Checks the setting registry: 30 settings, each binding a name to a Scenario member with a kind,
 * an optional MTU partner and an opening value. The tests check that names are unique and find
 * their own entries, that setSettingText changes only its own setting (and a partner box) and
 * settingValueText reads the value back, that texts are normalised or refused as --set does, and
 * that the opening values are those of Scenario{}.
 */
#include "scenario/setting_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "scenario/setting_error.h"
#include "scenario/settings_layer.h"

namespace linkwright {
namespace {

// Each setting's value as text, for comparing whole scenarios setting by setting.
std::map<std::string, std::string> valueTexts(const Scenario& scenario) {
  // Keyed by name, so comparing two of these maps shows which setting differs.
  std::map<std::string, std::string> texts;
  for (const SettingInfo& setting : allSettings()) {
    texts[std::string(setting.name)] = settingValueText(scenario, setting);
  }
  return texts;
}

TEST(SettingRegistry, EveryNameIsUniqueAndFindsItsOwnSetting) {
  std::set<std::string_view> names;
  for (const SettingInfo& setting : allSettings()) {
    SCOPED_TRACE(std::string(setting.name));
    // insert returns false in second when the name is already in the set.
    EXPECT_TRUE(names.insert(setting.name).second);
    // findSetting must return the address of this very entry, not just an entry with the same
    // name.
    EXPECT_EQ(findSetting(setting.name), &setting);
  }
  EXPECT_EQ(names.size(), 30u);
  // Lookup is exact: the empty name, a different case, a trailing blank and a fifth check box all
  // find nothing.
  for (const std::string_view unknown : {"", "Nope", "locallan", "LocalLan ", "Check5"}) {
    EXPECT_EQ(findSetting(unknown), nullptr) << '"' << unknown << '"';
  }
}

// A value other than the opening one for every setting: setting it must
// change that setting (and an MTU box's partner) and nothing else, which
// catches a name bound to another setting's member.
TEST(SettingRegistry, EachSettingTakesItsSetTextAndReadsItBack) {
  const std::map<std::string, std::string> changed = {
      {"LocalLan", "802.11g"},
      {"LocalLanOccup", "12.5"},
      {"LocalDuplex", "1"},
      {"LocalLink", "E1"},
      {"LocalAccOccup", "7"},
      {"LocalQoSControl", "1"},
      {"Check1", "1"},
      {"Check2", "0"},
      {"Base_Delay", "80"},
      {"Jitter", "9"},
      {"CoreLossRate", "3"},
      {"routeflap", "Auto"},
      {"routeflapinterval", "12"},
      {"linkfail", "80mS"},
      {"linkfailinterval", "45"},
      {"RemoteLink", "T3"},
      {"RemoteAccOccup", "66"},
      {"RemoteQoSControl", "1"},
      {"Check3", "1"},
      {"Check4", "0"},
      {"RemoteLAN", "802.11b"},
      {"RemoteLanOccup", "21"},
      {"RemoteDuplex", "1"},
      {"codectype", "G.729A"},
      {"jitterbuff", "Disabled"},
      {"packetinterval", "60mS"},
      {"packetsize", "codec's own"},
      {"voiceheader", "SRTP"},
      {"calls", "12"},
      {"hscale", "137"},
  };
  const auto opening = valueTexts(Scenario{});
  for (const SettingInfo& setting : allSettings()) {
    const std::string name(setting.name);
    SCOPED_TRACE(name);
    // Every registered setting needs a changed value in the map above, so a setting added without
    // one fails here.
    ASSERT_TRUE(changed.contains(name));
    const std::string& text = changed.at(name);
    // A changed value equal to the opening one would prove nothing.
    ASSERT_NE(opening.at(name), text);

    Scenario scenario;
    setSettingText(scenario, name, text);
    EXPECT_EQ(settingValueText(scenario, setting), text);
    auto expected = opening;
    expected[name] = text;
    // Setting a box to 1 sets its partner to 0 and the reverse: for example Check2=0 makes Check1
    // read 1.
    if (!setting.partner.empty()) expected[std::string(setting.partner)] = text == "1" ? "0" : "1";
    EXPECT_EQ(valueTexts(scenario), expected);
  }
}

TEST(SettingRegistry, SetTextIsTakenAsSetTakesIt) {
  struct Case {
    std::string name;
    std::string text;
    std::string readBack;
    // The selected list entry, or nullopt when the text matches no entry exactly and stays typed.
    std::optional<std::size_t> selected;  // lists only
  };
  // "100BaseT Hub" selects entry 2, but other case or a leading blank stays typed and untrimmed;
  // the booleans true and false read back as 1 and 0, and zoom text 0200 reads back as 200.
  const Case cases[] = {
      {"LocalLan", "100BaseT Hub", "100BaseT Hub", 2},
      {"LocalLan", "100BaseT hub", "100BaseT hub", std::nullopt},
      {"codectype", "", "", std::nullopt},
      {"jitterbuff", " 40mS", " 40mS", std::nullopt},
      {"LocalLanOccup", " 1,5 \"x\" ", " 1,5 \"x\" ", std::nullopt},
      {"Jitter", "", "", std::nullopt},
      {"RemoteDuplex", "true", "1", std::nullopt},
      {"LocalQoSControl", "false", "0", std::nullopt},
      {"hscale", "2", "2", std::nullopt},
      {"hscale", "0200", "200", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "=" + c.text);
    Scenario scenario;
    setSettingText(scenario, c.name, c.text);
    const SettingInfo& setting = *findSetting(c.name);
    EXPECT_EQ(settingValueText(scenario, setting), c.readBack);
    if (setting.kind == SettingKind::kList) {
      // member holds a pointer to a member, and for a list setting this alternative reaches the
      // scenario's ListSetting.
      EXPECT_EQ((scenario.*std::get<ListSetting Scenario::*>(setting.member)).selected, c.selected);
    }
  }
}

// Missing '=' or an empty name is refused before lookup; signed, fractional, empty and
// out-of-range values are refused for the zoom and calls, +50 included even though 50 lies in
// range, and a number too large for any integer gets the same range message.
TEST(SettingRegistry, RefusesWhatSetRefuses) {
  const struct {
    std::string assignment;
    std::string message;
  } cases[] = {
      {"LocalLan", "--set takes NAME=VALUE, not \"LocalLan\""},
      {"=3", "--set takes NAME=VALUE, not \"=3\""},
      {"Nope=1", "unknown setting \"Nope\" in --set \"Nope=1\""},
      {"Check1=yes", "Local access MTU Size 500 (Check1) takes 0, 1, true or false, not \"yes\""},
      {"RemoteDuplex=",
       "Remote LAN duplex mismatch (RemoteDuplex) takes 0, 1, true or false, not \"\""},
      {"hscale=1", "Zoom (hscale) takes a whole number from 2 to 200, not \"1\""},
      {"hscale=201", "Zoom (hscale) takes a whole number from 2 to 200, not \"201\""},
      {"hscale=2.5", "Zoom (hscale) takes a whole number from 2 to 200, not \"2.5\""},
      {"hscale=+50", "Zoom (hscale) takes a whole number from 2 to 200, not \"+50\""},
      {"calls=0", "Calls (calls) takes a whole number from 1 to 1000, not \"0\""},
      {"calls=1001", "Calls (calls) takes a whole number from 1 to 1000, not \"1001\""},
      {"calls=2.5", "Calls (calls) takes a whole number from 1 to 1000, not \"2.5\""},
      {"calls=-3", "Calls (calls) takes a whole number from 1 to 1000, not \"-3\""},
      {"calls=", "Calls (calls) takes a whole number from 1 to 1000, not \"\""},
      {"hscale=99999999999999999999",
       "Zoom (hscale) takes a whole number from 2 to 200, not "
       "\"99999999999999999999\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    try {
      parseSettingAssignment(c.assignment);
      ADD_FAILURE() << "taken";
    } catch (const SettingError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  Scenario scenario;
  EXPECT_THROW(setSettingText(scenario, "Nope", "1"), SettingError);
  EXPECT_THROW(setSettingText(scenario, "Check3", "on"), SettingError);
  // Both refused calls must leave the scenario exactly as it was.
  EXPECT_EQ(scenario, Scenario{});
}

// The opening values come from Scenario{} alone: setting each one's opening
// text over a scenario that differs everywhere gives Scenario{} back.
TEST(SettingRegistry, OpeningValuesAreThoseOfADefaultScenario) {
  Scenario scenario;
  for (const SettingInfo& setting : allSettings()) {
    // The zoom gets 3 because 1 lies below its range of 2 to 200.
    setSettingText(scenario, setting.name, setting.kind == SettingKind::kZoom ? "3" : "1");
  }
  ASSERT_NE(scenario, Scenario{});
  for (const SettingInfo& setting : allSettings()) {
    // For a pair of MTU boxes only the deciding box is reset, and its partner follows it.
    if (setting.partner.empty() || setting.decidesPair) {
      setSettingText(scenario, setting.name, openingValueText(setting));
    }
  }
  EXPECT_EQ(scenario, Scenario{});

  const std::map<std::string, std::string> someOpeningValues = {
      {"LocalLan", "1000BaseX"},
      {"codectype", "G.711PLC"},
      {"jitterbuff", "40mS"},
      {"Base_Delay", "50"},
      {"Jitter", "5"},
      {"linkfailinterval", "30"},
      {"Check1", "0"},
      {"Check2", "1"},
      {"hscale", "50"},
      {"packetinterval", "20mS"},
      {"packetsize", "classic 256 bytes"},
      {"voiceheader", "IP/UDP/RTP"},
      {"calls", "1"},
  };
  // Spot checks of the opening texts: booleans as 0 or 1, and numbers and list entries as the
  // shown texts.
  for (const auto& [name, text] : someOpeningValues) {
    EXPECT_EQ(openingValueText(*findSetting(name)), text) << name;
  }
}

}  // namespace
}  // namespace linkwright
