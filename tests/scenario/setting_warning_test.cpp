/*
 * Checks the warnings for setting texts that a run reads differently from what was typed.
 * settingWarnings goes over a scenario and gives each setting with a problem one warning in
 * registry order, with the setting and a message; the message can join a partial reading and a
 * range problem. Parameterised cases cover each numeric text setting; other tests cover the
 * decimal separator, list texts that miss an entry by case or blanks, cutting of long text, and
 * closestEntry and entriesAndSuggestion, which name a near list entry.
 */
#include "scenario/setting_warning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/entry_suggestion.h"
#include "scenario/settings_layer.h"

namespace linkwright {
namespace {

struct WarningCase {
  const char* name;
  const char* text;
  const char* expected;  // "" for no warning
};

// Makes gtest show a case as name=text.
void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.name << "=" << c.text;
}

class TextSettingWarning : public ::testing::TestWithParam<WarningCase> {};

// Occupancies and the core loss must lie from 0 to 100 %, the delay and jitter must not be
// negative, and the intervals must be above 0; a text read by its leading number warns with the
// value read, as "1e1x" read as 10.
TEST_P(TextSettingWarning, SaysHowTheTextIsRead) {
  const WarningCase& c = GetParam();
  Scenario scenario;
  setSettingText(scenario, c.name, c.text);
  const std::vector<SettingWarning> warnings = settingWarnings(scenario);
  if (std::string(c.expected).empty()) {
    // The streamed message is evaluated only on failure, when the vector is not empty, so front()
    // has an element.
    EXPECT_TRUE(warnings.empty()) << warnings.front().message;
  } else {
    ASSERT_EQ(warnings.size(), 1u);
    // setting points at the registry entry whose name must match the case.
    EXPECT_EQ(warnings[0].setting->name, c.name);
    EXPECT_EQ(warnings[0].message, c.expected);
  }
}

// Every text setting, each read partly, not at all, out of range and fine.
INSTANTIATE_TEST_SUITE_P(
    EveryTextSetting, TextSettingWarning,
    ::testing::Values(
        // Occupancies are read strictly: letters stop the run instead.
        WarningCase{"LocalLanOccup", "12abc", ""}, WarningCase{"LocalLanOccup", "abc", ""},
        WarningCase{"LocalLanOccup", "101",
                    "Local LAN occupancy (LocalLanOccup): 101 lies outside 0 to 100 %: the LAN "
                    "is congested beyond saturation"},
        WarningCase{"LocalLanOccup", " 30 ", ""}, WarningCase{"LocalAccOccup", "5x", ""},
        WarningCase{"LocalAccOccup", "x", ""},
        WarningCase{"LocalAccOccup", "-0.5",
                    "Local access occupancy (LocalAccOccup): -0.5 lies outside 0 to 100 %: a "
                    "negative occupancy never congests the segment, which runs as idle or quieter"},
        WarningCase{"LocalAccOccup", "100", ""}, WarningCase{"RemoteAccOccup", "1,5", ""},
        WarningCase{"RemoteAccOccup", "", ""},
        WarningCase{"RemoteAccOccup", "250",
                    "Remote access occupancy (RemoteAccOccup): 250 lies outside 0 to 100 %: the "
                    "link is congested beyond saturation"},
        WarningCase{"RemoteAccOccup", "0", ""}, WarningCase{"RemoteLanOccup", "7%", ""},
        WarningCase{"RemoteLanOccup", "%", ""},
        WarningCase{"RemoteLanOccup", "1e3",
                    "Remote LAN occupancy (RemoteLanOccup): 1000 lies outside 0 to 100 %: the "
                    "LAN is congested beyond saturation"},
        WarningCase{"RemoteLanOccup", "99.9", ""}, WarningCase{"Base_Delay", "50ms", ""},
        WarningCase{"Base_Delay", "ms", ""},
        WarningCase{"Base_Delay", "-20",
                    "Core delay (Base_Delay): -20 lies below 0 ms: a negative value shortens the "
                    "delay, which no real path does"},
        WarningCase{"Base_Delay", "\t50\t", ""},
        // Read by the leading number: the rest is ignored, and said so.
        WarningCase{"CoreLossRate", "0.5abc",
                    "Core loss (CoreLossRate): \"0.5abc\" is read as 0.5"},
        WarningCase{"CoreLossRate", "abc", "Core loss (CoreLossRate): \"abc\" is read as 0"},
        WarningCase{"CoreLossRate", "150",
                    "Core loss (CoreLossRate): 150 lies outside 0 to 100 %: a loss above 100 % "
                    "loses every packet in the core"},
        WarningCase{"CoreLossRate", " 2.5 ", ""},
        WarningCase{"Jitter", "5 ms", "Core jitter (Jitter): \"5 ms\" is read as 5"},
        WarningCase{"Jitter", "", "Core jitter (Jitter): \"\" is read as 0"},
        WarningCase{"Jitter", "-3",
                    "Core jitter (Jitter): -3 lies below 0 ms: a negative value shortens the "
                    "delay, which no real path does"},
        WarningCase{"Jitter", "0", ""},
        WarningCase{"routeflapinterval", "30s",
                    "Route flap interval (routeflapinterval): \"30s\" is read as 30"},
        WarningCase{"routeflapinterval", "abc",
                    "Route flap interval (routeflapinterval): \"abc\" is read as 0; 0 is not "
                    "above 0 s: the event happens at every packet"},
        WarningCase{"routeflapinterval", "0",
                    "Route flap interval (routeflapinterval): 0 is not above 0 s: the event "
                    "happens at every packet"},
        WarningCase{"routeflapinterval", "0.01", ""},
        WarningCase{"linkfailinterval", "1e1x",
                    "Link failure interval (linkfailinterval): \"1e1x\" is read as 10"},
        WarningCase{"linkfailinterval", "-",
                    "Link failure interval (linkfailinterval): \"-\" is read as 0; 0 is not "
                    "above 0 s: the event happens at every packet"},
        WarningCase{"linkfailinterval", "-5",
                    "Link failure interval (linkfailinterval): -5 is not above 0 s: the event "
                    "happens at every packet"},
        WarningCase{"linkfailinterval", "60", ""}));

// The warnings follow registry order, not the order in which the texts were assigned; "200abc"
// gets one message joining the partial reading and the range with "; ".
TEST(SettingWarnings, ComeOncePerSettingInRegistryOrder) {
  Scenario scenario;
  scenario.linkFailureIntervalS = "x";
  scenario.coreLossPct = "200abc";
  scenario.localLanOccupancyPct = "-1";
  const std::vector<SettingWarning> warnings = settingWarnings(scenario);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].setting->name, "LocalLanOccup");
  EXPECT_EQ(warnings[1].message,
            "Core loss (CoreLossRate): \"200abc\" is read as 200; 200 lies outside 0 to 100 %: a "
            "loss above 100 % loses every packet in the core");
  EXPECT_EQ(warnings[2].setting->name, "linkfailinterval");
  EXPECT_TRUE(settingWarnings(Scenario{}).empty());
}

TEST(SettingWarnings, BaseDelayWithTheOtherSeparatorIsReadShortForTheNominalDelay) {
  Scenario scenario;
  scenario.coreDelayMs = "50,5";
  // With ',' as the separator the delay text is read as 50 for the nominal delay, dropping what
  // follows the comma.
  const std::vector<SettingWarning> warnings = settingWarnings(scenario, ',');
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message,
            "Core delay (Base_Delay): \"50,5\" is read as 50 for the nominal delay");
  // With a point only, the strict reading refuses it: the run error says so.
  EXPECT_TRUE(settingWarnings(scenario, '.').empty());
}

TEST(SettingWarnings, ListTextThatIsAnEntryButForCaseOrBlanks) {
  Scenario scenario;
  scenario.codec = ListSetting::typed(" g.729a ");
  // "Sometimes" is near no entry, so it gets no warning, and only the codec text is reported.
  scenario.routeFlapStep = ListSetting::typed("Sometimes");
  const std::vector<SettingWarning> warnings = settingWarnings(scenario);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message,
            "Codec (codectype): \" g.729a \" is not an entry; did you mean \"G.729A\"?");
}

TEST(SettingWarnings, LongTextIsCutAsMessagesCutIt) {
  Scenario scenario;
  scenario.coreJitterMs = "1" + std::string(99, 'x');
  const std::vector<SettingWarning> warnings = settingWarnings(scenario);
  ASSERT_EQ(warnings.size(), 1u);
  // The 100-character text is cut to its first 60 characters followed by its length, and the
  // leading number 1 is what is read.
  EXPECT_EQ(warnings[0].message, "Core jitter (Jitter): \"1" + std::string(59, 'x') +
                                     "...\" (100 characters) is read as 1");
}

struct NearMiss {
  const char* typed;
  const char* suggested;  // "" for none

  friend void PrintTo(const NearMiss& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

class EntrySuggestion : public ::testing::TestWithParam<NearMiss> {};

TEST_P(EntrySuggestion, NamesTheClosestEntryOnlyWhenClose) {
  const NearMiss& c = GetParam();
  // closestEntry gives an index into kCodecs, or nothing when no entry is close.
  const auto closest = closestEntry(kCodecs, c.typed);
  if (std::string(c.suggested).empty()) {
    // Dereferenced only on failure, when a value is present.
    EXPECT_FALSE(closest.has_value()) << kCodecs[*closest].text;
  } else {
    ASSERT_TRUE(closest.has_value());
    EXPECT_EQ(kCodecs[*closest].text, c.suggested);
  }
}

// Case, extra blanks, a missing point and swapped letters still find an entry; an unrelated name,
// the empty text and the short prefix "G.7" find none.
INSTANTIATE_TEST_SUITE_P(
    Codecs, EntrySuggestion,
    ::testing::Values(NearMiss{"g.729a", "G.729A"}, NearMiss{"  G.729A ", "G.729A"},
                      NearMiss{"G729A", "G.729A"}, NearMiss{"g.711plc", "G.711PLC"},
                      NearMiss{"G.711noPCL", "G.711noPLC"}, NearMiss{"speex", ""}, NearMiss{"", ""},
                      NearMiss{"G.7", ""}));

TEST(EntrySuggestion, ListsEveryEntryAndTheSuggestion) {
  std::string expected = "entries: ";
  // The entries are joined with ", " after "entries: ".
  for (std::size_t i = 0; i < kJitterBufferSizes.size(); ++i) {
    expected += std::string(i ? ", " : "") + std::string(kJitterBufferSizes[i].text);
  }
  // "40ms" differs from "40mS" only by case and gets a suggestion; "huge" gets the list alone.
  EXPECT_EQ(entriesAndSuggestion(kJitterBufferSizes, "40ms"),
            expected + "; did you mean \"40mS\"?");
  EXPECT_EQ(entriesAndSuggestion(kJitterBufferSizes, "huge"), expected);
}

}  // namespace
}  // namespace linkwright
