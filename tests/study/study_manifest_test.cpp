/*
 * Tests the study manifest's writer, reader and comparison. studyManifestJson writes one line with
 * every member in a fixed order, and studyManifestRecord wraps that line as {"manifest": ...}.
 * readStudyManifest parses the line back or throws StudyManifestError, whose what() is an exact
 * reason. readStudyManifestBeside reads a text next to an already-read manifest and must agree
 * with the plain reader in every outcome. studyManifestDifference names the first member in which
 * two manifests belong to different studies. Most cases start from smallManifest, change one
 * member, and then compare exact text, a found substring or a write-read-write round trip.
 */
#include "study/study_manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace linkwright {
namespace {

// Builds the base manifest. Quotes inside a setting and a command-line argument exercise escaping,
// seed and shard are set, and durationSeconds, precision and capture stay unset.
StudyManifest smallManifest() {
  StudyManifest manifest;
  manifest.version = "1.2";
  manifest.commandLine = {"linkwright-cli", "--sweep", "codectype=G.711PLC,G.729A", "--set",
                          "LocalLan=say \"hi\""};
  manifest.study = "sweep";
  manifest.settings = {{"LocalLan", "say \"hi\""}, {"Check1", "1"}};
  manifest.seed = 7;
  manifest.runs = 4;
  manifest.plotWidthTwips = 10275;
  manifest.axes = {{"codectype", {"G.711PLC", "G.729A"}}};
  // Shard index 1 of a count of 3, which the writer spells "1/3".
  manifest.shard = StudyShard{1, 3};
  manifest.figures = {"MOSCQvalue", "MouthToEar"};
  manifest.format = "tsv";
  return manifest;
}

TEST(StudyManifest, WritesOneLineWithEveryMemberInOrder) {
  // The exact text pins the member order and the ", " and ": " spacing. Unset durationSeconds and
  // precision are written as null, while the unset capture does not appear at all.
  EXPECT_EQ(studyManifestJson(smallManifest()),
            R"({"version": "1.2", "commandLine": ["linkwright-cli", "--sweep", )"
            R"("codectype=G.711PLC,G.729A", "--set", "LocalLan=say \"hi\""], "study": "sweep", )"
            R"("settings": {"LocalLan": "say \"hi\"", "Check1": "1"}, "seed": 7, "runs": 4, )"
            R"("plotWidthTwips": 10275, "durationSeconds": null, "precision": null, )"
            R"("axes": [{"setting": "codectype", "values": ["G.711PLC", "G.729A"]}], )"
            R"("shard": "1/3", "figures": ["MOSCQvalue", "MouthToEar"], "format": "tsv"})");
  // A capture's sweep names its capture after the study; other studies
  // have no such member.
  StudyManifest rated = smallManifest();
  // A set capture is placed directly after "study", and the quotes in its file name are escaped
  // like those in any other string.
  rated.capture = StudyManifestCapture{"call \"1\".pcap", 83012, "fnv1a64:00ff00ff00ff00ff"};
  const std::string withCapture = studyManifestJson(rated);
  EXPECT_NE(withCapture.find(R"("study": "sweep", "capture": {"file": "call \"1\".pcap", )"
                             R"("bytes": 83012, "digest": "fnv1a64:00ff00ff00ff00ff"}, )"
                             R"("settings": )"),
            std::string::npos)
      << withCapture;
  StudyManifest whole = smallManifest();
  // A reset seed and a reset shard are still written, as null, rather than dropped.
  whole.seed.reset();
  whole.shard.reset();
  const std::string record = studyManifestRecord(whole);
  // rfind at position 0 is a starts-with test. Together with the "}}" ending, it shows the
  // manifest sits whole inside the record's one member.
  EXPECT_EQ(record.rfind(R"({"manifest": {"version": "1.2", )", 0), 0u) << record;
  EXPECT_NE(record.find(R"("seed": null, )"), std::string::npos) << record;
  EXPECT_NE(record.find(R"("shard": null, )"), std::string::npos) << record;
  EXPECT_EQ(record.substr(record.size() - 2), "}}");
}

TEST(StudyManifest, ReadsBackWhatItWrites) {
  // Two passes cover both states of every optional member. The first has seed and shard set and
  // the rest unset; the second is the reverse, with a fractional duration and half-width.
  for (const bool seeded : {true, false}) {
    StudyManifest manifest = smallManifest();
    if (!seeded) {
      manifest.seed.reset();
      manifest.shard.reset();
      manifest.precision = StudyManifestPrecision{"MOSCQvalue", 0.025, 200};
      manifest.durationSeconds = 120.5;
      manifest.capture = StudyManifestCapture{"call.pcap", 12, "fnv1a64:0123456789abcdef"};
    }
    const std::string json = studyManifestJson(manifest);
    // Reading then writing must give the same bytes, so the reader keeps everything the writer
    // emits, such as 120.5 and 0.025 exactly.
    EXPECT_EQ(studyManifestJson(readStudyManifest(json)), json);
  }
}

TEST(StudyManifest, NamesWhatIsWrongWithATextItCannotRead) {
  struct Case {
    std::string text;
    std::string reason;
  };
  const std::string whole = studyManifestJson(smallManifest());
  // Replaces the first occurrence of from. Each from must be in the text, or find returns npos and
  // replace throws std::out_of_range.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = whole;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each case breaks one member. 4294967296 is 2^32, so the accepted seed range ends below it.
  // "3/3" fails because K counts from 0 and must stay below N. A boolean setting fails because
  // settings hold only strings.
  const std::vector<Case> cases{
      {"{", "it is not JSON"},
      {"[1]", "it is not a JSON object"},
      {replaced(R"("runs": 4)", R"("runz": 4)"), R"(it has no "runs")"},
      {replaced(R"("seed": 7)", R"("seed": "7")"), R"(its "seed" is not a whole number)"},
      {replaced(R"("seed": 7)", R"("seed": 4294967296)"), R"(its "seed" is too big)"},
      {replaced(R"("shard": "1/3")", R"("shard": "3/3")"), R"(its "shard" is not K/N)"},
      {replaced(R"("plotWidthTwips": 10275)", R"("plotWidthTwips": "wide")"),
       R"(its "plotWidthTwips" is not a number)"},
      {replaced(R"("durationSeconds": null)", R"("durationSeconds": "1")"),
       R"(its "durationSeconds" is not a number)"},
      {replaced(R"("Check1": "1")", R"("Check1": true)"),
       R"(its setting "Check1" is not a string)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      readStudyManifest(c.text);
      // Reached only if the read did not throw, which every case here must do.
      ADD_FAILURE() << "read";
    } catch (const StudyManifestError& error) {
      EXPECT_EQ(std::string(error.what()), c.reason);
    }
  }
}

// Axes written as the writer writes them are read aside from the rest; any
// other spelling must read the same, and the rest must still be JSON.
TEST(StudyManifest, ReadsAxesHoweverTheyAreSpelled) {
  const std::string whole = studyManifestJson(smallManifest());
  // Must match the writer's spelling byte for byte, since withAxes looks for it in the written
  // text.
  const std::string written = R"([{"setting": "codectype", "values": ["G.711PLC", "G.729A"]}])";
  // Swaps the written axes for another spelling and, when from is given, makes one further
  // replacement elsewhere in the text.
  const auto withAxes = [&](const std::string& axes, const std::string& from = "",
                            const std::string& to = "") {
    std::string text = whole;
    text.replace(text.find(written), written.size(), axes);
    if (!from.empty()) text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::vector<StudyManifestAxis> plain{{"codectype", {"G.711PLC", "G.729A"}}};
  struct Case {
    const char* name;
    std::string text;
    std::vector<StudyManifestAxis> axes;
    std::string reason;  // when it cannot be read
  };
  const std::vector<Case> cases{
      {"as written", withAxes(written), plain, ""},
      {"unspaced", withAxes(R"([{"setting":"codectype","values":["G.711PLC","G.729A"]}])"), plain,
       ""},
      {"escaped", withAxes(R"([{"setting": "codectype", "values": ["G.711\u0050LC", "G.729A"]}])"),
       plain, ""},
      {"members swapped",
       withAxes(R"([{"values": ["G.711PLC", "G.729A"], "setting": "codectype"}])"), plain, ""},
      {"not ASCII",
       withAxes(R"([{"setting": "codectype", "values": ["G.711\u00e9"]}])"),
       {{"codectype", {"G.711\xc3\xa9"}}},
       ""},
      {"no axes", withAxes("[]"), {}, ""},
      {"two axes and an empty one",
       withAxes(R"([{"setting": "a", "values": ["1"]}, {"setting": "b", "values": []}])"),
       {{"a", {"1"}}, {"b", {}}},
       ""},
      {"a number among the values",
       withAxes(R"([{"setting": "codectype", "values": ["G.711PLC", 1]}])"),
       {},
       R"(its "values" holds a non-string)"},
      {"an axis not an object",
       withAxes(R"([{"setting": "codectype", "values": []}, 1])"),
       {},
       R"(its "axes" holds a non-object)"},
      {"axes as written, the rest not JSON",
       withAxes(written, R"("seed": 7)", R"("seed": 07)"),
       {},
       "it is not JSON"},
      {"axes cut short",
       withAxes(R"([{"setting": "codectype", "values": ["G.711PLC"])"),
       {},
       "it is not JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      const StudyManifest manifest = readStudyManifest(c.text);
      // Getting here means the read succeeded, so the case must have expected no reason.
      EXPECT_EQ(c.reason, "");
      EXPECT_EQ(manifest.axes, c.axes);
      // Figures follow axes in the text, so a correct value here shows that reading went on past
      // the axes.
      EXPECT_EQ(manifest.figures, smallManifest().figures);
    } catch (const StudyManifestError& error) {
      EXPECT_EQ(std::string(error.what()), c.reason);
    }
  }
}

// A shard's manifest read against its study's: whatever the text, the
// manifest or the reason is the one the whole reading gives.
TEST(StudyManifest, ReadingBesideAKnownManifestGivesWhatTheWholeReadingGives) {
  const StudyManifest known = smallManifest();
  const std::string knownJson = studyManifestJson(known);
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = knownJson;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Cases cover a text equal to the known one, texts that differ only in members a shard may
  // change, and texts that are malformed, mistyped, respaced, short a member or holding one twice.
  // The beside reader must match the plain reader in each.
  const std::vector<std::pair<const char*, std::string>> cases{
      {"the same", knownJson},
      {"another shard", replaced(R"("shard": "1/3")", R"("shard": "2/3")")},
      {"no shard", replaced(R"("shard": "1/3")", R"("shard": null)")},
      {"another command line", replaced(R"(["linkwright-cli", )", R"(["other", "--seed", )")},
      {"a shard out of range", replaced(R"("shard": "1/3")", R"("shard": "3/3")")},
      {"a shard not a text", replaced(R"("shard": "1/3")", R"("shard": 1)")},
      {"a command line not a list", replaced(R"(["linkwright-cli", )", R"("linkwright-cli", [)")},
      {"a command line of numbers", replaced(R"(["linkwright-cli", )", R"([1, )")},
      {"a command line cut short", replaced(R"(["linkwright-cli", )", R"(["linkwright-cli)")},
      {"another seed", replaced(R"("seed": 7)", R"("seed": 8)")},
      {"a seed of text", replaced(R"("seed": 7)", R"("seed": "7")")},
      {"spaced otherwise", replaced(R"("seed": 7)", R"("seed":7)")},
      {"a member missing", replaced(R"("runs": 4, )", "")},
      {"a member twice", replaced(R"("runs": 4, )", R"("runs": 4, "runs": 5, )")},
      {"not JSON", "{"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    std::string whole;
    std::string beside;
    // Each side turns its outcome into one string: the written JSON on success or the reason on
    // failure. One comparison then checks both the outcome and its kind.
    try {
      whole = studyManifestJson(readStudyManifest(text));
    } catch (const StudyManifestError& error) {
      whole = error.what();
    }
    try {
      beside = studyManifestJson(readStudyManifestBeside(text, knownJson, known));
    } catch (const StudyManifestError& error) {
      beside = error.what();
    }
    EXPECT_EQ(beside, whole);
  }
}

// Two manifests of one study give no difference even when their shard index and command line
// differ, but a different shard count does. When several members differ, the one named is the
// earliest: version comes before seed, and capture before seed. With both duration and width
// changed, durationSeconds is named, though plotWidthTwips is written before it.
TEST(StudyManifest, TheFirstDifferenceLeavesOutTheShardAndTheCommandLine) {
  struct Case {
    const char* name;
    void (*change)(StudyManifest&);
    // nullptr marks a pair expected to be one study.
    const char* difference;  // nullptr: one study
  };
  const std::vector<Case> cases{
      {"shard and command line",
       [](StudyManifest& m) {
         m.shard = StudyShard{2, 3};
         m.commandLine.push_back("--no-header");
       },
       nullptr},
      {"seed", [](StudyManifest& m) { m.seed = 8; }, "seed: 7 and 8"},
      {"no seed", [](StudyManifest& m) { m.seed.reset(); }, "seed: 7 and null"},
      {"runs", [](StudyManifest& m) { m.runs = 5; }, "runs: 4 and 5"},
      {"call length by width", [](StudyManifest& m) { m.plotWidthTwips = 20000; },
       "plotWidthTwips: 10275 and 20000"},
      {"call length by duration",
       [](StudyManifest& m) {
         m.durationSeconds = 120;
         m.plotWidthTwips = 20000;
       },
       "durationSeconds: null and 120"},
      {"setting", [](StudyManifest& m) { m.settings[1].second = "0"; },
       R"(settings.Check1: "1" and "0")"},
      {"axes", [](StudyManifest& m) { m.axes[0].values.pop_back(); },
       R"(axes: [{"setting": "codectype", "values": ["G.711PLC", "G.729A"]}] and )"
       R"([{"setting": "codectype", "values": ["G.711PLC"]}])"},
      {"shard count",
       [](StudyManifest& m) {
         m.shard = StudyShard{1, 4};
       },
       "shard count: 3 and 4"},
      {"version before seed",
       [](StudyManifest& m) {
         m.version = "1.3";
         m.seed = 8;
       },
       R"(version: "1.2" and "1.3")"},
      {"format", [](StudyManifest& m) { m.format = "csv"; }, R"(format: "tsv" and "csv")"},
      {"capture",
       [](StudyManifest& m) {
         m.capture = StudyManifestCapture{"call.pcap", 12, "fnv1a64:0123456789abcdef"};
         m.seed = 8;
       },
       R"(capture: null and {"file": "call.pcap", "bytes": 12, )"
       R"("digest": "fnv1a64:0123456789abcdef"})"},
      {"precision",
       [](StudyManifest& m) {
         m.precision = StudyManifestPrecision{"MOSCQvalue", 0.05, 1000};
       },
       R"(precision: null and {"figure": "MOSCQvalue", "halfWidth": 0.05, "maxRuns": 1000})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StudyManifest other = smallManifest();
    c.change(other);
    const auto difference = studyManifestDifference(smallManifest(), other);
    if (c.difference == nullptr) {
      // The streamed *difference runs only when the check fails, which is exactly when difference
      // holds a value.
      EXPECT_FALSE(difference) << *difference;
    } else {
      // value_or turns an unexpected empty result into "none" in the failure text.
      EXPECT_EQ(difference.value_or("none"), c.difference);
    }
  }
}

}  // namespace
}  // namespace linkwright
