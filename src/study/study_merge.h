#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace linkwright {

// The output of one `--shard K/N` of a sweep, and the manifest that says
// what made it: a JSON lines output's first record, or for tsv and csv the
// --manifest file written beside it.
struct StudyShardOutput {
  std::string name;  // as messages name it
  std::string text;
  std::optional<std::string> manifestName;  // the side manifest, if read
  std::optional<std::string> manifestText;
};

// Shards that do not make one study, or a file that is not a shard; the
// message names the files and what differs.
class StudyMergeError : public std::runtime_error {
 public:
  explicit StudyMergeError(const std::string& reason) : std::runtime_error(reason) {}
};

// The bytes the unsharded sweep writes: the rows of every shard in point
// order, under shard 0's header if it has one; JSON lines start with shard
// 0's manifest record, its shard null and its --shard taken out of the
// command line. Throws StudyMergeError for manifests that differ in
// anything but the shard and the command line, a shard missing or given
// twice, and rows missing, foreign or cut short.
std::string mergeStudyShards(const std::vector<StudyShardOutput>& shards);

// The side manifest of a tsv or csv shard: the name with its extension
// replaced by .json ("shard-3.tsv" -> "shard-3.json").
std::string studyManifestPathBeside(const std::string& path);

// The shards at those paths, each with its side manifest when its output
// does not carry one. Throws StudyMergeError naming a file that cannot be
// read.
std::vector<StudyShardOutput> readStudyShardFiles(const std::vector<std::string>& paths);

}  // namespace linkwright
