#include "study/study_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/study_manifest.h"

namespace linkwright {
namespace {

// A sweep of five points in two shards: 0, 2, 4 and 1, 3.
StudyManifest shardManifest(std::size_t index, const std::string& format) {
  StudyManifest manifest;
  manifest.version = "1.2";
  manifest.commandLine = {
      "linkwright-cli", "--sweep", "LocalAccOccup=0:40:10", "--shard", std::to_string(index) + "/2",
      "--format",       format};
  manifest.study = "sweep";
  manifest.settings = {{"LocalAccOccup", "0"}};
  manifest.seed = 1;
  manifest.runs = 3;
  manifest.axes = {{"LocalAccOccup", {"0", "10", "20", "30", "40"}}};
  manifest.shard = StudyShard{index, 2};
  manifest.figures = {"MOSCQvalue"};
  manifest.format = format;
  return manifest;
}

std::string tsvRow(std::size_t point) {
  return std::to_string(point) + '\t' + std::to_string(point * 10) + "\t3\t\t4.1\n";
}

std::string jsonRow(std::size_t point) {
  return "{\"point\": " + std::to_string(point) + ", \"LocalAccOccup\": \"" +
         std::to_string(point * 10) + "\", \"runs\": 3}\n";
}

StudyShardOutput tsvShard(std::size_t index, const std::string& rows,
                          const StudyManifest& manifest) {
  return {"shard-" + std::to_string(index) + ".tsv", rows,
          "shard-" + std::to_string(index) + ".json", studyManifestJson(manifest) + '\n'};
}

const std::string kHeader = "point\tLocalAccOccup\truns\tstopped\tMOSCQvalue_mean\n";

std::string mergeError(const std::vector<StudyShardOutput>& shards) {
  try {
    mergeStudyShards(shards);
  } catch (const StudyMergeError& error) {
    return error.what();
  }
  return "merged";
}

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
    std::string text = studyManifestRecord(shardManifest(index, "jsonl")) + '\n';
    for (std::size_t point = index; point < 5; point += 2) text += jsonRow(point);
    shards.push_back({"shard-" + std::to_string(index) + ".jsonl", text, {}, {}});
  }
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
  noManifest.manifestText.reset();
  StudyShardOutput badManifest = shard1;
  badManifest.manifestText = "{}";
  struct Case {
    std::vector<StudyShardOutput> shards;
    std::string error;
  };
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(mergeError(c.shards), c.error);
  }
}

TEST(StudyMerge, RefusesAComparison) {
  StudyManifest compare = shardManifest(0, "tsv");
  compare.study = "compare";
  compare.shard.reset();
  EXPECT_EQ(mergeError({tsvShard(0, "figure\n", compare)}),
            "--merge joins the shards of a --sweep; shard-0.tsv is a --compare");
}

TEST(StudyMerge, TheSideManifestReplacesTheExtension) {
  EXPECT_EQ(studyManifestPathBeside("out/shard-3.tsv"), "out/shard-3.json");
  EXPECT_EQ(studyManifestPathBeside("shard-3"), "shard-3.json");
}

}  // namespace
}  // namespace linkwright
