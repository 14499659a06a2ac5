/*
 * Checks writing a scenario as JSON and reading it back. scenarioJson writes every setting under
 * its name: list and text settings as strings, check boxes as booleans and the zoom as a number.
 * parseScenarioJson turns a file's text into a settings layer, and resolveScenario lays that layer
 * over an empty one to give a scenario. The tests round-trip varied scenarios, including those
 * built from the conformance vectors, check that a saved file replaces the old one whole, and
 * check the errors and warnings for unknown keys and bad values, including how long text or
 * control bytes are cut and escaped in messages.
 */
#include "scenario/scenario_file.h"

#include "scenario/entry_suggestion.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "scenario/setting_error.h"
#include "scenario/settings_layer.h"

namespace linkwright {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  // Read in binary, so the comparison with scenarioJson's text is byte for byte, with no newline
  // translation.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Scenario readBack(const std::string& json) {
  // "written.json" only names the source in messages; the empty second layer means nothing
  // overrides what the text holds.
  return resolveScenario(parseScenarioJson(json, "written.json"), SettingsLayer{});
}

// A directory of its own under the test's temporary directory.
fs::path freshDirectory(const std::string& name) {
  const fs::path directory = fs::path(::testing::TempDir()) / ("scenario-file-" + name);
  // Clearing the directory first ensures no file left by an earlier run is still present.
  fs::remove_all(directory);
  fs::create_directories(directory);
  return directory;
}

TEST(ScenarioJson, EverySettingByNameInTheWindowsOrder) {
  // The expected text fixes the key order, the two-space indent and the trailing newline; note
  // that calls is written as a string while hscale is a number.
  EXPECT_EQ(scenarioJson(Scenario{}), R"({
  "LocalLan": "1000BaseX",
  "LocalLanOccup": "0",
  "LocalDuplex": false,
  "LocalLink": "128k",
  "LocalAccOccup": "0",
  "LocalQoSControl": false,
  "Check1": false,
  "Check2": true,
  "Base_Delay": "50",
  "Jitter": "5",
  "CoreLossRate": "0",
  "routeflap": "None",
  "routeflapinterval": "30",
  "linkfail": "None",
  "linkfailinterval": "30",
  "RemoteLink": "128k",
  "RemoteAccOccup": "0",
  "RemoteQoSControl": false,
  "Check3": false,
  "Check4": true,
  "RemoteLAN": "1000BaseX",
  "RemoteLanOccup": "0",
  "RemoteDuplex": false,
  "codectype": "G.711PLC",
  "jitterbuff": "40mS",
  "packetinterval": "20mS",
  "packetsize": "classic 256 bytes",
  "voiceheader": "IP/UDP/RTP",
  "calls": "1",
  "hscale": 50
}
)");
}

struct RoundTrip {
  std::string label;
  Scenario scenario;
};

std::vector<RoundTrip> roundTrips() {
  std::vector<RoundTrip> trips;
  trips.push_back({"opening values", Scenario{}});

  Scenario typed;
  typed.localLanType = ListSetting::typed("Token Ring");
  typed.codec = ListSetting::typed("G.729 A");
  // A list can hold empty typed text, and that must survive the file as well.
  typed.jitterBuffer = ListSetting::typed("");
  typed.routeFlapStep = ListSetting::entry(kRouteFlapSizes, 4);
  typed.packetInterval = ListSetting::typed("25mS");
  trips.push_back({"typed list text", typed});

  Scenario packets;
  packets.packetInterval = ListSetting::entry(kPacketIntervals, 4);
  packets.voicePacketSize = ListSetting::entry(kVoicePacketSizes, 1);
  packets.voiceHeader = ListSetting::entry(kVoiceHeaders, 2);
  trips.push_back({"packet interval, size and headers", packets});

  Scenario texts;
  // Each text must come back unchanged: blanks must not be trimmed, and quotes, backslashes,
  // multi-byte UTF-8 and control characters must be escaped on writing and restored on reading.
  texts.localLanOccupancyPct = " 12 ";
  texts.coreDelayMs = "say \"50\" \\ or /";
  texts.coreJitterMs = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x9e";  // é€ and a telephone
  texts.coreLossPct = "line\nbreak\ttab\x01";
  texts.routeFlapIntervalS = "";
  texts.linkFailureIntervalS = std::string(1000, '9');
  trips.push_back({"texts with blanks, quotes, unicode and control characters", texts});

  // All four combinations of the two MTU pairs, with the 500 and 1500 boxes of a pair always
  // opposite.
  for (const bool local500 : {false, true}) {
    for (const bool remote500 : {false, true}) {
      Scenario mtu;
      mtu.localMtu500 = local500;
      mtu.localMtu1500 = !local500;
      mtu.remoteMtu500 = remote500;
      mtu.remoteMtu1500 = !remote500;
      trips.push_back({"MTU local " + std::string(local500 ? "500" : "1500") + ", remote " +
                           (remote500 ? "500" : "1500"),
                       mtu});
    }
  }

  Scenario edges;
  // 2 and 200 are the ends of the zoom range named in the hscale error messages.
  edges.zoom = 2;
  edges.localLanDuplexMismatch = true;
  edges.remoteAccessQos = true;
  trips.push_back({"finest zoom, checks on", edges});
  edges.zoom = 200;
  trips.push_back({"coarsest zoom", edges});
  return trips;
}

TEST(ScenarioJson, WrittenScenariosReadBackTheSame) {
  for (const RoundTrip& trip : roundTrips()) {
    SCOPED_TRACE(trip.label);
    const std::string json = scenarioJson(trip.scenario);
    // The JSON text is printed when a scenario does not come back the same.
    EXPECT_EQ(readBack(json), trip.scenario) << json;
  }
}

// The conformance vectors give their settings as --set texts; the scenario
// those make must survive a file.
TEST(ScenarioJson, ConformanceVectorScenariosReadBackTheSame) {
  // LINKWRIGHT_TEST_DATA_DIR is a macro given to the build; subdirectories without a scenario.json
  // are skipped.
  const fs::path vectors = fs::path(LINKWRIGHT_TEST_DATA_DIR) / "vectors";
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(vectors)) {
    const fs::path description = entry.path() / "scenario.json";
    if (!fs::exists(description)) continue;
    SCOPED_TRACE(entry.path().filename().string());
    SettingsLayer commandLine;
    const auto settings = nlohmann::json::parse(readFile(description)).at("settings");
    for (const auto& [name, value] : settings.items()) {
      // Each setting is rebuilt as NAME=VALUE and goes through the same parser as --set;
      // get<std::string> requires every value in the vector's settings to be a JSON string.
      commandLine.set(parseSettingAssignment(name + "=" + value.get<std::string>()));
    }
    // The vector's settings form the command-line layer, laid over an empty file layer.
    const Scenario scenario = resolveScenario(SettingsLayer{}, commandLine);
    EXPECT_EQ(readBack(scenarioJson(scenario)), scenario);
    ++checked;
  }
  // Requiring at least six vectors makes a missing or emptied vectors directory fail instead of
  // passing with nothing checked.
  EXPECT_GE(checked, 6);
}

// A file holds a list's text only, and a text that names an entry selects
// it, as --set does; typed text equal to an entry cannot come back typed.
TEST(ScenarioJson, TypedTextThatNamesAnEntryReadsBackSelected) {
  Scenario typed;
  typed.codec = ListSetting::typed("G.729A");
  Scenario selected;
  selected.codec = ListSetting::entry(kCodecs, 2);
  // Both scenarios write the same text, since only the list's text is saved, and reading it
  // selects entry 2.
  EXPECT_EQ(scenarioJson(typed), scenarioJson(selected));
  EXPECT_EQ(readBack(scenarioJson(typed)), selected);
}

TEST(ScenarioJson, TextThatIsNotUtf8IsRefusedByName) {
  Scenario scenario;
  // The byte 0xff cannot appear in UTF-8, and the error must name the JSON key of the setting that
  // holds it.
  scenario.remoteLanOccupancyPct = "5\xff";
  try {
    scenarioJson(scenario);
    ADD_FAILURE() << "written";
  } catch (const SettingError& error) {
    EXPECT_NE(std::string(error.what()).find("RemoteLanOccup"), std::string::npos) << error.what();
  }
}

TEST(ScenarioFile, WrittenFileReadsBackAndReplacesWhatWasThere) {
  const fs::path path = freshDirectory("write") / "saved.json";
  {
    std::ofstream old(path);
    // The old content is longer than the new text, so matching the file exactly afterwards proves
    // it was truncated rather than partly overwritten.
    old << std::string(5000, ' ') << "{\"Nope\": 1}";
  }
  const std::vector<RoundTrip> trips = roundTrips();
  // trips[1] is the scenario with typed list texts.
  const Scenario& scenario = trips[1].scenario;
  writeScenarioFile(path.string(), scenario);
  EXPECT_EQ(readFile(path), scenarioJson(scenario));
  EXPECT_EQ(resolveScenario(readScenarioFile(path.string()), SettingsLayer{}), scenario);
}

// A path through a regular file cannot be created, even by root.
TEST(ScenarioFile, UnwritablePathNamesThePathAndTheReason) {
  const fs::path plainFile = freshDirectory("unwritable") / "plain";
  std::ofstream(plainFile) << "x";
  // The parent of this path is a regular file, so creating the file fails with ENOTDIR.
  const std::string path = (plainFile / "saved.json").string();
  try {
    writeScenarioFile(path, Scenario{});
    ADD_FAILURE() << "written";
  } catch (const SettingError& error) {
    // The message holds the path as given and the system's text for the error code.
    EXPECT_EQ(std::string(error.what()),
              "cannot write scenario file " + path + ": " + std::strerror(ENOTDIR));
  }
}

// An unknown key is skipped with a warning naming it and the nearest
// setting; a message quotes at most 60 characters of a key or a value, with
// control bytes escaped.
TEST(ScenarioFile, UnknownKeysWarnAndOffendingTextsAreCut) {
  std::vector<std::string> warnings;
  const std::string longKey(100000, 'k');
  // A misspelled key, the valid Jitter, a 100000-character key whose value is an array holding an
  // object, and a key holding a control byte; only Jitter is kept, and an unknown key's value is
  // skipped whatever its JSON type.
  const SettingsLayer layer =
      parseScenarioJson("{\"Jiter\": \"5\", \"Jitter\": \"7\", \"" + longKey +
                            "\": [1, {\"a\": 2}], \"a\\u0001b\": 1}",
                        "s.json", &warnings);
  EXPECT_TRUE(layer.mentions("Jitter"));
  EXPECT_EQ(layer.values().size(), 1u);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0],
            "s.json: unknown setting \"Jiter\" is ignored; the nearest setting is \"Jitter\"");
  // A long key is cut to 60 characters, followed by "..." and its full length in characters.
  EXPECT_EQ(warnings[1], "s.json: unknown setting \"" + std::string(60, 'k') +
                             "...\" (100000 characters) is ignored; the nearest setting is \"" +
                             std::string(nearestSettingName(longKey)) + "\"");
  // Only the start is checked, so the nearest setting suggested for this key does not matter; the
  // control byte appears as \x01.
  EXPECT_EQ(warnings[2].rfind("s.json: unknown setting \"a\\x01b\" is ignored", 0), 0u)
      << warnings[2];

  // In a file a check box's error lists true, false, 0 or 1, while --set's error lists 0, 1, true
  // or false; the zoom's refused number appears unquoted and is cut to 60 characters of its 5002,
  // while the calls number 2.5 appears quoted.
  const struct {
    const char* name;
    std::string json;
    std::string message;
  } cases[] = {
      {"long string for a check", "{\"Check1\": \"" + std::string(5000, 'x') + "\"}",
       "s.json: Local access MTU Size 500 (Check1) takes true, false, 0 or 1, not \"" +
           std::string(60, 'x') + "...\" (5000 characters)"},
      {"long number for the zoom", "{\"hscale\": 1." + std::string(5000, '5') + "}",
       "s.json: Zoom (hscale) takes a whole number from 2 to 200, not 1." + std::string(58, '5') +
           "... (5002 characters)"},
      {"part of a call", "{\"calls\": 2.5}",
       "s.json: Calls (calls) takes a whole number from 1 to 1000, not \"2.5\""},
      {"no call", "{\"calls\": \"0\"}",
       "s.json: Calls (calls) takes a whole number from 1 to 1000, not \"0\""},
      {"control byte in a value", "{\"Check1\": \"\\n\"}",
       "s.json: Local access MTU Size 500 (Check1) takes true, false, 0 or 1, not \"\\n\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parseScenarioJson(c.json, "s.json");
      ADD_FAILURE() << "read";
    } catch (const SettingError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(ScenarioFile, CallsComeAsANumberOrAStringOfOne) {
  // Calls can be a JSON number or a string; the string "007" reads back as "7", so leading zeros
  // are dropped.
  for (const auto& [json, calls] :
       {std::pair{"{\"calls\": 12}", "12"}, std::pair{"{\"calls\": \"007\"}", "7"}}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(resolveScenario(parseScenarioJson(json, "s.json"), SettingsLayer{}).calls, calls);
  }
}

}  // namespace
}  // namespace linkwright
