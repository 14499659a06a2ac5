/*
 * Tests joining the output shards of a sweep into one study. mergeStudyShards takes shards held in
 * memory, each a name, its text and an optional side manifest's name and text.
 * mergeStudyShardFiles reads shard files from disk, finds each side manifest with
 * studyManifestPathBeside, and hands its output to a writer that takes either one string_view or a
 * span of pieces, under either StudyMergePasses mode. A merge checks that the manifests form one
 * whole study and places rows in point order under shard 0's header. Otherwise it throws a
 * StudyMergeError whose what() names the shard, the line and the reason. The tests pin those
 * reasons, the order in which faults are reported, that no unchecked row is written, and that a
 * shard changing mid-merge is caught.
 */
#include "study/study_merge.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "study/study_manifest.h"

namespace linkwright {
namespace {

// A sweep of five points in two shards: 0, 2, 4 and 1, 3.
StudyManifest shardManifest(std::size_t index, const std::string& format) {
  // The command line carries this shard's "--shard K/2" and its format. The axis lists all five
  // points, which is the point count that the refusals quote.
  StudyManifest manifest;
  manifest.version = "1.2";
  manifest.commandLine = {
      "linkwright-cli", "--sweep", "LocalAccOccup=0:40:10", "--shard", std::to_string(index) + "/2",
      "--format",       format};
  manifest.study = "sweep";
  manifest.settings = {{"LocalAccOccup", "0"}};
  manifest.seed = 1;
  manifest.runs = 3;
  manifest.plotWidthTwips = 10275;
  manifest.axes = {{"LocalAccOccup", {"0", "10", "20", "30", "40"}}};
  manifest.shard = StudyShard{index, 2};
  manifest.figures = {"MOSCQvalue"};
  manifest.format = format;
  return manifest;
}

// One TSV row of the eight columns in kHeader: the point, the setting value as ten times the
// point, runs 3, an empty stopped column and four statistics. For example, tsvRow(3) is
// "3\t30\t3\t\t4.1\t0.1\t3.9\t4.3\n".
std::string tsvRow(std::size_t point) {
  return std::to_string(point) + '\t' + std::to_string(point * 10) + "\t3\t\t4.1\t0.1\t3.9\t4.3\n";
}

// The same row as one JSON line, with the setting value as a string and with stopped and the
// standard deviation as null.
std::string jsonRow(std::size_t point) {
  return "{\"point\": " + std::to_string(point) + ", \"LocalAccOccup\": \"" +
         std::to_string(point * 10) +
         "\", \"runs\": 3, \"stopped\": null, \"MOSCQvalue_mean\": 4.1, \"MOSCQvalue_sd\": null, "
         "\"MOSCQvalue_ci95_low\": 3.9, \"MOSCQvalue_ci95_high\": 4.3}\n";
}

// The side manifest is named shard-K.json, the name studyManifestPathBeside gives for shard-K.tsv,
// and ends in a newline as a written file would.
StudyShardOutput tsvShard(std::size_t index, const std::string& rows,
                          const StudyManifest& manifest) {
  return {"shard-" + std::to_string(index) + ".tsv", rows,
          "shard-" + std::to_string(index) + ".json", studyManifestJson(manifest) + '\n'};
}

const std::string kHeader =
    "point\tLocalAccOccup\truns\tstopped\tMOSCQvalue_mean\tMOSCQvalue_sd\tMOSCQvalue_ci95_low\t"
    "MOSCQvalue_ci95_high\n";

// Returns the refusal text, or "merged" when the merge succeeds, so each case compares one string.
std::string mergeError(const std::vector<StudyShardOutput>& shards) {
  try {
    mergeStudyShards(shards);
  } catch (const StudyMergeError& error) {
    return error.what();
  }
  return "merged";
}

// Shards are passed in reverse order, so the shard indexes in the manifests, not the input order,
// decide where each row goes. A later shard's header is dropped if present.
TEST(StudyMerge, JoinsTsvShardsInPointOrderUnderTheFirstShardsHeader) {
  const std::string first = kHeader + tsvRow(0) + tsvRow(2) + tsvRow(4);
  const std::string whole = kHeader + tsvRow(0) + tsvRow(1) + tsvRow(2) + tsvRow(3) + tsvRow(4);
  // In any order, the later shards with or without their header.
  for (const std::string& second : {tsvRow(1) + tsvRow(3), kHeader + tsvRow(1) + tsvRow(3)}) {
    EXPECT_EQ(mergeStudyShards({tsvShard(1, second, shardManifest(1, "tsv")),
                                tsvShard(0, first, shardManifest(0, "tsv"))}),
              whole);
  }
  // No header in shard 0, none in the whole.
  EXPECT_EQ(
      mergeStudyShards({tsvShard(0, tsvRow(0) + tsvRow(2) + tsvRow(4), shardManifest(0, "tsv")),
                        tsvShard(1, tsvRow(1) + tsvRow(3), shardManifest(1, "tsv"))}),
      whole.substr(kHeader.size()));
}

TEST(StudyMerge, JsonLinesStartWithTheWholeStudysManifest) {
  std::vector<StudyShardOutput> shards;
  for (std::size_t index : {0u, 1u}) {
    // JSON lines shards carry their manifest as a first-line record instead of a side file, so the
    // side members stay empty.
    std::string text = studyManifestRecord(shardManifest(index, "jsonl")) + '\n';
    for (std::size_t point = index; point < 5; point += 2) text += jsonRow(point);
    shards.push_back({"shard-" + std::to_string(index) + ".jsonl", text, {}, {}});
  }
  // The expected first line is the whole study's manifest: the shard is reset and the "--shard"
  // pair is taken out of the command line. All five rows follow in point order.
  StudyManifest whole = shardManifest(0, "jsonl");
  whole.shard.reset();
  whole.commandLine = {"linkwright-cli", "--sweep", "LocalAccOccup=0:40:10", "--format", "jsonl"};
  EXPECT_EQ(mergeStudyShards(shards), studyManifestRecord(whole) + '\n' + jsonRow(0) + jsonRow(1) +
                                          jsonRow(2) + jsonRow(3) + jsonRow(4));
}

TEST(StudyMerge, RefusesShardsThatAreNotOneWholeStudy) {
  const std::string first = kHeader + tsvRow(0) + tsvRow(2) + tsvRow(4);
  const std::string second = tsvRow(1) + tsvRow(3);
  const auto shard0 = tsvShard(0, first, shardManifest(0, "tsv"));
  const auto shard1 = tsvShard(1, second, shardManifest(1, "tsv"));
  StudyManifest seed2 = shardManifest(1, "tsv");
  seed2.seed = 2;
  StudyManifest threeShards = shardManifest(1, "tsv");
  threeShards.shard = StudyShard{1, 3};
  StudyShardOutput noManifest = shard1;
  // With no side text, the shard has no manifest at all, since its first line is a row and not a
  // record.
  noManifest.manifestText.reset();
  StudyShardOutput badManifest = shard1;
  badManifest.manifestText = "{}";
  struct Case {
    std::vector<StudyShardOutput> shards;
    std::string error;
  };
  // Shard 1 of 2 over 5 points holds points 1 and 3. One row alone is therefore too few, and a row
  // of point 2 where point 3 belongs, or a row of point 5 past the end, is refused. A header with
  // its first letter cut, or starting at its first tab, is not taken for a header and is checked
  // as a row. Duplicates are named by file name, so both names here read shard-0.tsv. An
  // unreadable side manifest carries the manifest reader's own reason.
  const std::vector<Case> cases{
      {{shard0, tsvShard(1, second, seed2)},
       "the manifests of shard-0.tsv and shard-1.tsv differ in seed: 1 and 2"},
      {{shard0, tsvShard(1, second, threeShards)},
       "the manifests of shard-0.tsv and shard-1.tsv differ in shard count: 2 and 3"},
      {{shard0}, "shard 1/2 is missing"},
      {{shard0, shard1, tsvShard(0, first, shardManifest(0, "tsv"))},
       "shard-0.tsv and shard-0.tsv are both shard 0/2"},
      {{shard0, tsvShard(1, tsvRow(1), shardManifest(1, "tsv"))},
       "shard-1.tsv holds 1 of the 2 rows of shard 1/2: its study was cut short"},
      {{shard0, tsvShard(1, tsvRow(1) + tsvRow(2), shardManifest(1, "tsv"))},
       "shard-1.tsv line 2 is not the row of point 3 that shard 1/2 of 5 points writes there"},
      {{shard0, tsvShard(1, second + tsvRow(5), shardManifest(1, "tsv"))},
       "shard-1.tsv line 3 is not the row of point 5 that shard 1/2 of 5 points writes there"},
      {{shard0, tsvShard(1, second.substr(0, second.size() - 1), shardManifest(1, "tsv"))},
       "shard-1.tsv ends in the middle of a line: its study was cut short"},
      {{shard0, noManifest},
       "shard-1.tsv has no manifest: neither a {\"manifest\": ...} first line nor shard-1.json "
       "beside it"},
      {{shard0, badManifest}, "the manifest shard-1.json cannot be read: it has no \"version\""},
      {{shard0, tsvShard(1, second, shardManifest(1, "jsonl"))},
       "shard-1.tsv is not the jsonl its manifest says"},
      {{shard0, tsvShard(1, kHeader.substr(1) + second, shardManifest(1, "tsv"))},
       "shard-1.tsv line 1 is not the row of point 1 that shard 1/2 of 5 points writes there"},
      {{tsvShard(0, kHeader.substr(kHeader.find('\t')) + tsvRow(0), shardManifest(0, "tsv")),
        shard1},
       "shard-0.tsv line 1 is not the row of point 0 that shard 0/2 of 5 points writes there"},
      {{tsvShard(0, "point\tLocalAccOccup\n" + tsvRow(0), shardManifest(0, "tsv")), shard1},
       "the header of shard-0.tsv has 2 columns; the study's rows have 8"},
      {{shard0, tsvShard(1,
                         "point\tLocalAccOccup\truns\tstopped\tMOSCQvalue_mean\tMOSCQvalue_sd\t"
                         "MOSCQvalue_ci95_lo\tMOSCQvalue_ci95_high\n" +
                             second,
                         shardManifest(1, "tsv"))},
       "the header of shard-1.tsv has \"MOSCQvalue_ci95_lo\" where the study has "
       "\"MOSCQvalue_ci95_low\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(mergeError(c.shards), c.error);
  }
}

// Shards as an attacker or a slip would make them: every row is checked
// against the study's columns, nothing is allocated by what a manifest
// claims, and no line is held past 1 MiB.
TEST(StudyMerge, RefusesHostileShardsNamingTheShardAndTheReason) {
  const std::string first = kHeader + tsvRow(0) + tsvRow(2) + tsvRow(4);
  const auto shard0 = tsvShard(0, first, shardManifest(0, "tsv"));
  const auto withRows = [](const std::string& rows) {
    return tsvShard(1, rows, shardManifest(1, "tsv"));
  };
  // Builds a shard whose manifest claims the given index and count. Counts of 100000000 and
  // 1000000000 are refused at shard 0's manifest, against the study's 5 points.
  const auto forged = [&](std::size_t index, std::size_t count, const std::string& rows) {
    StudyManifest manifest = shardManifest(index, "tsv");
    manifest.shard = StudyShard{index, count};
    return tsvShard(index, rows, manifest);
  };
  std::string row3 = tsvRow(3);
  std::string widened = row3;
  // Two MiB inserted before the newline push the line past the 1 MiB limit.
  widened.insert(widened.size() - 1, std::string(2 * 1024 * 1024, '7'));
  std::string lettered = row3;
  lettered.replace(lettered.find("4.1"), 3, "4.x");
  std::string jsonText = studyManifestRecord(shardManifest(1, "jsonl")) + '\n' + jsonRow(1);
  const std::string json3 = jsonRow(3);
  struct Case {
    const char* name;
    std::vector<StudyShardOutput> shards;
    std::string error;
  };
  const std::vector<StudyShardOutput> jsonShard0{
      {"shard-0.jsonl",
       studyManifestRecord(shardManifest(0, "jsonl")) + '\n' + jsonRow(0) + jsonRow(2) + jsonRow(4),
       {},
       {}}};
  const auto jsonShards = [&](const std::string& row) {
    std::vector<StudyShardOutput> shards = jsonShard0;
    shards.push_back({"shard-1.jsonl", jsonText + row, {}, {}});
    return shards;
  };
  std::string jsonLettered = json3;
  // Quoting the mean gives a column fault quoted with its escapes. 1e999 does not fit in a double
  // and 04.1 is not a JSON number, so both are reported as not the expected row rather than as a
  // column fault.
  jsonLettered.replace(jsonLettered.find("4.1"), 3, "\"4.1\"");
  std::string jsonRenamed = json3;
  jsonRenamed.replace(jsonRenamed.find("runs"), 4, "rums");
  std::string jsonHuge = json3;
  jsonHuge.replace(jsonHuge.find("4.1"), 3, "1e999");
  std::string jsonLeadingZero = json3;
  jsonLeadingZero.replace(jsonLeadingZero.find("4.1"), 3, "04.1");
  // tsvRow(1).substr(4) keeps everything after "1\t10", so one row gives point 1 the value 20 that
  // belongs to point 2. substr(6) keeps everything after the runs value 3, so runs becomes -3.
  // Line numbers count from shard 1's first line, which is a row.
  const std::vector<Case> cases{
      {"bogus row",
       {shard0, withRows("1\tbogus\n" + row3)},
       "shard-1.tsv line 1 has 2 columns; the study's rows have 8"},
      {"text where a number belongs",
       {shard0, withRows(tsvRow(1) + lettered)},
       "shard-1.tsv line 2: column \"MOSCQvalue_mean\" holds \"4.x\", not a number"},
      {"another point's value",
       {shard0, withRows("1\t20" + tsvRow(1).substr(4) + row3)},
       "shard-1.tsv line 1: column \"LocalAccOccup\" holds \"20\", not point 1's \"10\""},
      {"runs not a count",
       {shard0, withRows("1\t10\t-3" + tsvRow(1).substr(6) + row3)},
       "shard-1.tsv line 1: column \"runs\" holds \"-3\", not a whole number"},
      {"extra long column",
       {shard0, withRows(tsvRow(1) + widened)},
       "shard-1.tsv line 2 is longer than 1 MiB: no study writes such a line"},
      {"forged shard count",
       {forged(0, 100000000, first), forged(1, 100000000, tsvRow(1) + row3)},
       "the manifest of shard-0.tsv claims 100000000 shards of a study of 5 points"},
      {"forged shard count of two",
       {forged(0, 1000000000, first), forged(999999999, 1000000000, tsvRow(1) + row3)},
       "the manifest of shard-0.tsv claims 1000000000 shards of a study of 5 points"},
      {"json text where a number belongs", jsonShards(jsonLettered),
       "shard-1.jsonl line 3: column \"MOSCQvalue_mean\" holds \"\\\"4.1\\\"\", not a number"},
      {"json key renamed", jsonShards(jsonRenamed),
       "shard-1.jsonl line 3 has \"rums\" where the study has \"runs\""},
      {"json not an object", jsonShards("[3]\n"),
       "shard-1.jsonl line 3 is not the row of point 3 that shard 1/2 of 5 points writes there"},
      {"json number beyond a double", jsonShards(jsonHuge),
       "shard-1.jsonl line 3 is not the row of point 3 that shard 1/2 of 5 points writes there"},
      {"json number with a leading zero", jsonShards(jsonLeadingZero),
       "shard-1.jsonl line 3 is not the row of point 3 that shard 1/2 of 5 points writes there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mergeError(c.shards), c.error);
  }
}

// Rows in a JSON shape the fast scan does not read (spaced otherwise, a
// name escaped) are still checked in full and merged as they are.
TEST(StudyMerge, MergesJsonRowsWrittenOtherwiseAsTheyAre) {
  // Drops the space after each ": " in the row, giving a compact spelling that the fast scan does
  // not take.
  const auto compact = [](std::size_t point) {
    std::string row = jsonRow(point);
    for (std::size_t at = 0; (at = row.find(": ", at)) != std::string::npos;) row.erase(at + 1, 1);
    return row;
  };
  std::string escaped = jsonRow(3);
  escaped.replace(escaped.find("runs"), 4, "\\u0072uns");
  std::vector<StudyShardOutput> shards{
      {"shard-0.jsonl",
       studyManifestRecord(shardManifest(0, "jsonl")) + '\n' + jsonRow(0) + jsonRow(2) + jsonRow(4),
       {},
       {}},
      {"shard-1.jsonl",
       studyManifestRecord(shardManifest(1, "jsonl")) + '\n' + compact(1) + escaped,
       {},
       {}}};
  const std::string merged = mergeStudyShards(shards);
  // The rows come out as their shards hold them, compact and escaped alike, interleaved by point.
  EXPECT_TRUE(merged.ends_with(jsonRow(0) + compact(1) + jsonRow(2) + escaped + jsonRow(4)))
      << merged;
}

TEST(StudyMerge, WritesNothingUntilEveryShardIsChecked) {
  const std::string first = kHeader + tsvRow(0) + tsvRow(2) + tsvRow(4);
  std::string written;
  // Shard 1's second row is bad, and this writer of one string_view must never be called.
  EXPECT_THROW(mergeStudyShards({tsvShard(0, first, shardManifest(0, "tsv")),
                                 tsvShard(1, tsvRow(1) + "3\tbogus\n", shardManifest(1, "tsv"))},
                                [&](std::string_view text) { written += text; }),
               StudyMergeError);
  EXPECT_EQ(written, "");
}

// The second pass copies what the first checked: a shard that changes
// meanwhile makes the merge fail, never pass for a good one.
TEST(StudyMerge, RefusesAShardThatChangesWhileItIsMerged) {
  // mkdtemp fills in the XXXXXX in place and creates the folder.
  std::string folder = ::testing::TempDir() + "study_merge_XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::vector<std::pair<std::string, std::string>> files{
      {folder + "/shard-0.tsv", kHeader + tsvRow(0) + tsvRow(2) + tsvRow(4)},
      {folder + "/shard-0.json", studyManifestJson(shardManifest(0, "tsv")) + '\n'},
      {folder + "/shard-1.tsv", tsvRow(1) + tsvRow(3)},
      {folder + "/shard-1.json", studyManifestJson(shardManifest(1, "tsv")) + '\n'}};
  for (const auto& [path, text] : files) std::ofstream(path, std::ios::binary) << text;
  std::string written;
  std::string error;
  try {
    mergeStudyShardFiles({files[0].first, files[2].first}, [&](std::string_view text) {
      // On the first writer call, one more row is appended to shard-1.tsv. The copy must notice
      // and throw, naming that path.
      if (written.empty()) std::ofstream(files[2].first, std::ios::app) << tsvRow(5);
      written += text;
    });
  } catch (const StudyMergeError& caught) {
    error = caught.what();
  }
  // Cleanup runs before the check, so a failed expectation leaves no folder behind.
  std::filesystem::remove_all(folder);
  EXPECT_EQ(error, files[2].first + " changed while it was merged");
}

// Shards are checked two at once; the fault named is still the one a check
// of every row in point order meets first.
TEST(StudyMerge, NamesTheFaultFirstInPointOrderWhicheverShardHoldsIt) {
  const std::string bogus3 = "3\tbogus\n";
  const std::string bogus4 = "4\tbogus\n";
  const std::string huge = std::string(2 * 1024 * 1024, '7') + '\n';
  struct Case {
    const char* name;
    std::string rows0;
    std::string rows1;
    std::string error;
  };
  const std::vector<Case> cases{
      {"the later shard's earlier row", tsvRow(0) + tsvRow(2) + bogus4, "1\tbogus\n" + tsvRow(3),
       "shard-1.tsv line 1 has 2 columns; the study's rows have 8"},
      {"the first shard's earlier row", "0\tbogus\n" + tsvRow(2) + tsvRow(4), tsvRow(1) + bogus3,
       "shard-0.tsv line 2 has 2 columns; the study's rows have 8"},
      {"a line read before the next point's row", tsvRow(0) + tsvRow(2) + huge, tsvRow(1) + bogus3,
       "shard-0.tsv line 4 is longer than 1 MiB: no study writes such a line"},
      {"a row before a shard cut short", tsvRow(0) + tsvRow(2), tsvRow(1) + bogus3,
       "shard-1.tsv line 2 has 2 columns; the study's rows have 8"},
      {"a shard cut short before a row", tsvRow(0) + tsvRow(2) + bogus4, tsvRow(1),
       "shard-1.tsv holds 1 of the 2 rows of shard 1/2: its study was cut short"},
      {"rows left over in both", tsvRow(0) + tsvRow(2) + tsvRow(4) + tsvRow(6),
       tsvRow(1) + tsvRow(3) + tsvRow(5),
       "shard-0.tsv line 5 is not the row of point 6 that shard 0/2 of 5 points writes there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mergeError({tsvShard(0, kHeader + c.rows0, shardManifest(0, "tsv")),
                          tsvShard(1, c.rows1, shardManifest(1, "tsv"))}),
              c.error);
  }
}

// Shard files of rows near the longest, so that the writer's windows on
// them move, and rows lie across their edges.
class LargeShardFiles : public ::testing::Test {
 protected:
  // Each shard gets a side manifest whose axis lists all 14 points, and then its rows. whole_ is
  // the expected merge: shard 0's header followed by every row in point order.
  void SetUp() override {
    folder_ = ::testing::TempDir() + "study_merge_XXXXXX";
    ASSERT_NE(::mkdtemp(folder_.data()), nullptr);
    for (std::size_t index : {0u, 1u}) {
      StudyManifest manifest = shardManifest(index, "tsv");
      manifest.axes.front().values.clear();
      for (std::size_t point = 0; point < kPoints; ++point)
        manifest.axes.front().values.push_back(std::to_string(point * 10));
      paths_.push_back(folder_ + "/shard-" + std::to_string(index) + ".tsv");
      std::ofstream(studyManifestPathBeside(paths_.back()), std::ios::binary)
          << studyManifestJson(manifest) << '\n';
      writeShard(index);
    }
    whole_ = kHeader;
    for (std::size_t point = 0; point < kPoints; ++point) whole_ += row(point);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // `wrongPoint`'s row, when in this shard, names no point.
  void writeShard(std::size_t index, std::size_t wrongPoint = kPoints) const {
    // Truncates and rewrites the shard, so a test can restore it between cases. Only shard 0 gets
    // the header. A prefixed "x" turns the wrong point's first column into text such as "x11",
    // which names no point.
    std::ofstream shard(paths_[index], std::ios::binary | std::ios::trunc);
    if (index == 0) shard << kHeader;
    for (std::size_t point = index; point < kPoints; point += 2)
      shard << (point == wrongPoint ? "x" : "") << row(point);
  }
  // Pads the stopped column with 900000 plus point copies of one letter. A row then stays below
  // the 1048576-byte line limit while being close to it, and the letter changes from point to
  // point.
  static std::string row(std::size_t point) {
    std::string text = tsvRow(point);
    // The text column, which holds anything but a separator.
    text.insert(text.find("\t\t") + 1,
                std::string(900 * 1000 + point, static_cast<char>('a' + point % 26)));
    return text;
  }

  // Shard 0 holds the seven even points and shard 1 the seven odd ones.
  static constexpr std::size_t kPoints = 14;
  std::string folder_;
  std::vector<std::string> paths_;
  std::string whole_;
};

// Both passes and both writer kinds must give whole_ byte for byte.
TEST_F(LargeShardFiles, MergeTheSameByEveryWriterAndPass) {
  for (const StudyMergePasses passes :
       {StudyMergePasses::kCheckFirst, StudyMergePasses::kWriteWhileChecking}) {
    std::string gathered;
    mergeStudyShardFiles(
        paths_,
        // Read here, which a map allows while no shard is cut short.
        [&](std::span<const std::string_view> pieces) {
          for (const std::string_view piece : pieces) gathered += piece;
        },
        passes);
    // EXPECT_TRUE keeps megabytes of text out of a failure message, which prints only the size.
    EXPECT_TRUE(gathered == whole_) << "gathered, " << gathered.size() << " bytes";
    std::string joined;
    mergeStudyShardFiles(
        paths_, [&](std::string_view text) { joined += text; }, passes);
    EXPECT_TRUE(joined == whole_) << "joined, " << joined.size() << " bytes";
  }
}

// The rows are written from a map of the shards: one cut short meanwhile
// fails the write, and the merge names the change; the process lives on.
TEST_F(LargeShardFiles, AShardCutShortWhileWrittenIsNamedNotFatal) {
  const std::string output = folder_ + "/merged.tsv";
  for (const StudyMergePasses passes :
       {StudyMergePasses::kCheckFirst, StudyMergePasses::kWriteWhileChecking}) {
    SCOPED_TRACE(passes == StudyMergePasses::kCheckFirst ? "checked first" : "written as checked");
    // Restores shard 1, which the previous pass truncated.
    writeShard(1);
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    bool cut = false;
    std::string error;
    try {
      mergeStudyShardFiles(
          paths_,
          [&](std::span<const std::string_view> pieces) {
            // Shard 1 is cut to 100 bytes once, on the first writer call, and cut records that the
            // truncation took place.
            if (!cut) cut = ::truncate(paths_[1].c_str(), 100) == 0;
            // Gathered writes, as standard output makes them.
            std::vector<::iovec> vectors;
            for (const std::string_view piece : pieces)
              vectors.push_back({const_cast<char*>(piece.data()), piece.size()});
            // writev accepts at most IOV_MAX vectors per call, so the pieces go in batches. Any
            // result other than the batch's byte total throws.
            for (std::size_t at = 0; at < vectors.size(); at += IOV_MAX) {
              const std::size_t count = std::min<std::size_t>(IOV_MAX, vectors.size() - at);
              std::size_t bytes = 0;
              for (std::size_t v = at; v < at + count; ++v) bytes += vectors[v].iov_len;
              if (::writev(fd, vectors.data() + at, static_cast<int>(count)) !=
                  static_cast<::ssize_t>(bytes))
                throw std::runtime_error("cannot write");
            }
          },
          passes);
    } catch (const StudyMergeError& caught) {
      error = caught.what();
    }
    ::close(fd);
    EXPECT_TRUE(cut);
    // The error must name the shard's change, not the failed write.
    EXPECT_EQ(error, paths_[1] + " changed while it was merged");
  }
}

// A fault on either side ends the merge, with the writer far behind the
// check or waiting on it: a refusal is named before the output's fault, even
// one found after the output failed, and only checked rows are written.
TEST_F(LargeShardFiles, AFaultOnEitherSideEndsTheMerge) {
  struct Case {
    const char* name;
    std::size_t wrongPoint;    // kPoints: none
    std::size_t failingWrite;  // 0: none
    std::string error;
  };
  const std::string wrongRow =
      paths_[1] + " line 6 is not the row of point 11 that shard 1/2 of 14 points writes there";
  // failingWrite counts writer calls, so 2 makes the second call throw. The first case's reason is
  // the writer's own exception. In the second case, the wrong row's refusal wins over the output
  // fault that came first.
  const Case cases[] = {
      {"the output fails", kPoints, 2, "cannot write"},
      {"the output fails before a wrong row", 11, 2, wrongRow},
      {"a wrong row", 11, 0, wrongRow},
  };
  for (const StudyMergePasses passes :
       {StudyMergePasses::kCheckFirst, StudyMergePasses::kWriteWhileChecking}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (passes == StudyMergePasses::kCheckFirst ? ", checked first" : ", as checked"));
      // Rewrites shard 1 for each case, clean or with the wrong point.
      writeShard(1, c.wrongPoint);
      std::string written;
      std::size_t writes = 0;
      std::string error;
      try {
        mergeStudyShardFiles(
            paths_,
            [&](std::span<const std::string_view> pieces) {
              if (++writes == c.failingWrite) throw std::runtime_error("cannot write");
              for (const std::string_view piece : pieces) written += piece;
            },
            passes);
      } catch (const std::exception& caught) {
        error = caught.what();
      }
      EXPECT_EQ(error, c.error);
      // Whatever was written must be a prefix of the true merge.
      EXPECT_TRUE(whole_.starts_with(written)) << written.size() << " bytes written";
      if (c.wrongPoint < kPoints) {
        // The written text must also end before the wrong row's place in the whole, so that row
        // never reached the writer.
        EXPECT_LT(written.size(), whole_.find(row(c.wrongPoint)));
      }
    }
  }
}

TEST(StudyMerge, RefusesAComparison) {
  StudyManifest compare = shardManifest(0, "tsv");
  // A --compare manifest without a shard is refused for its study kind, and the refusal names the
  // shard file.
  compare.study = "compare";
  compare.shard.reset();
  EXPECT_EQ(mergeError({tsvShard(0, "figure\n", compare)}),
            "--merge joins the shards of a --sweep; shard-0.tsv is a --compare");
}

TEST(StudyMerge, TheSideManifestReplacesTheExtension) {
  // The last extension is replaced by .json, and .json is appended when there is none.
  EXPECT_EQ(studyManifestPathBeside("out/shard-3.tsv"), "out/shard-3.json");
  EXPECT_EQ(studyManifestPathBeside("shard-3"), "shard-3.json");
}

}  // namespace
}  // namespace linkwright
