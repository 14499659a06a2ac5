#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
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
// message names the file and what is wrong with it.
class StudyMergeError : public std::runtime_error {
 public:
  explicit StudyMergeError(const std::string& reason) : std::runtime_error(reason) {}
};

// The longest line a shard or a manifest may hold: far above any study's
// row, and the most a merge holds of one shard at a time.
inline constexpr std::size_t kLongestShardLineBytes = 1024 * 1024;

// Takes the merged text in pieces, in order.
using StudyMergeWriter = std::function<void(std::string_view)>;
// Takes the merged text a batch of pieces at a time, each batch in order and
// whole. The pieces may lie in a map of a shard file, so are gone after the
// call and may be handed only to a system call such as a gathered write
// (`writev`), which fails if the shard was cut short meanwhile, where reading
// them would raise SIGBUS; the rows then go out with one copy, as by `cat`.
using StudyMergeBatchWriter = std::function<void(std::span<const std::string_view>)>;

// Writes the bytes the unsharded sweep writes: the rows of every shard in
// point order, under shard 0's header if it has one; JSON lines start with
// shard 0's manifest record, its shard null and its --shard taken out of
// the command line. Everything is checked before the first byte is written,
// holding a block of each shard at a time. Throws StudyMergeError for
// manifests that differ in anything but the shard and the command line, a
// shard count above the study's points, a shard missing or given twice, a
// header other than the study's, and rows missing, foreign, cut short, with
// another column count, a point out of order, a swept value other than the
// point's, or text where a number belongs.
void mergeStudyShards(const std::vector<StudyShardOutput>& shards, const StudyMergeWriter& write);
// The same, as one text.
std::string mergeStudyShards(const std::vector<StudyShardOutput>& shards);

// Whether a merge checks everything before it writes (two passes over the
// shards, so a refused merge writes nothing), or writes as it checks (one
// pass, for a writer whose caller takes back what was written on a refusal).
enum class StudyMergePasses { kCheckFirst, kWriteWhileChecking };

// The same for the shards at those paths, each with its side manifest when
// its output does not carry one, read as they are merged. Throws
// StudyMergeError naming a file that cannot be read or that changes between
// the check and the copy (after the copy, with the text already written).
// Writing while checking, the check runs on a second thread ahead of the
// writer; a refusal, even one found after the output failed, is thrown once
// both have stopped.
void mergeStudyShardFiles(const std::vector<std::string>& paths, const StudyMergeWriter& write,
                          StudyMergePasses passes = StudyMergePasses::kCheckFirst);
void mergeStudyShardFiles(const std::vector<std::string>& paths, const StudyMergeBatchWriter& write,
                          StudyMergePasses passes = StudyMergePasses::kCheckFirst);

// The side manifest of a tsv or csv shard: the name with its extension
// replaced by .json ("shard-3.tsv" -> "shard-3.json").
std::string studyManifestPathBeside(const std::string& path);

}  // namespace linkwright
