#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace linkwright {

// One swept (or compared) setting of a manifest, by name, with its values.
struct StudyManifestAxis {
  std::string setting;
  std::vector<std::string> values;

  bool operator==(const StudyManifestAxis&) const = default;
};

// The part of a study one --shard K/N runs.
struct StudyShard {
  std::size_t index = 0;
  std::size_t count = 1;
};

// Runs added to each point until the figure's 95 % interval is this narrow.
struct StudyManifestPrecision {
  std::string figure;  // catalogue key
  double halfWidth = 0;
  std::int64_t maxRuns = 0;
};

// The capture a capture's sweep rated: its name as given, its length and a
// digest of its bytes, so that outputs of different captures are told apart.
struct StudyManifestCapture {
  std::string file;
  std::uint64_t bytes = 0;
  std::string digest;  // "fnv1a64:" and 16 hex digits
};

// What made a study's output: enough to run it again, and to tell whether
// two shards belong to one study. Every input that changes a number is here
// by its value as used (a setting from a scenario file as much as one from
// --set), not only inside the command line.
struct StudyManifest {
  std::string version;                   // the program's, as About shows it
  std::vector<std::string> commandLine;  // argv, the program first
  std::string study;                     // "sweep", "compare" or "find"
  // A capture's sweep: the capture whose streams are each point's runs;
  // written only when there is one.
  std::optional<StudyManifestCapture> capture;
  // Every setting in registry order, by control name, in the form --set takes.
  std::vector<std::pair<std::string, std::string>> settings;
  std::optional<std::uint32_t> seed;
  std::int64_t runs = 0;  // per point, or the runs to start from under `precision`
  // The call's length: the plot width that sets its packets at the zoom, or
  // the duration that sets the width at each point's zoom.
  double plotWidthTwips = 0;
  std::optional<double> durationSeconds;
  std::optional<StudyManifestPrecision> precision;
  std::vector<StudyManifestAxis> axes;  // --find: its setting and the range's two ends
  std::optional<StudyShard> shard;
  std::vector<std::string> figures;  // the figure columns, by catalogue key
  std::string format;                // "tsv", "csv", "jsonl", ...
};

// A manifest text that cannot be read, naming what is wrong with it.
class StudyManifestError : public std::runtime_error {
 public:
  explicit StudyManifestError(const std::string& reason) : std::runtime_error(reason) {}
};

// The manifest as one line of JSON, keys in the struct's order.
std::string studyManifestJson(const StudyManifest& manifest);

// The first record of a JSON lines study: {"manifest": {...}}.
std::string studyManifestRecord(const StudyManifest& manifest);

// Reads what studyManifestJson writes (any JSON layout of it); throws
// StudyManifestError naming the first member missing or of the wrong type.
StudyManifest readStudyManifest(std::string_view json);

// The same for a manifest expected to be `knownJson` (already read as
// `known`) but for its command line and shard, as a shard's manifest is its
// study's: then only those two are read, else all of it.
StudyManifest readStudyManifestBeside(std::string_view json, std::string_view knownJson,
                                      const StudyManifest& known);

// What a shard's manifest adds to its study's.
struct StudyManifestShardPart {
  std::vector<std::string> commandLine;
  std::optional<StudyShard> shard;
};

// The command line and shard of a manifest that is `knownJson` in text but
// for those two, read as readStudyManifest reads them; none when another
// member differs in text (or the text is shaped otherwise), for the whole
// reading to take. Spares a copy of the known manifest's axes.
std::optional<StudyManifestShardPart> readStudyManifestShardPart(std::string_view json,
                                                                 std::string_view knownJson);

// The first thing other than the shard and the command line in which two
// manifests differ, as "seed: 1 and 2" or "settings.CoreLossRate: "0" and
// "1"" (a's value first); none when they describe one study.
std::optional<std::string> studyManifestDifference(const StudyManifest& a, const StudyManifest& b);

// The shard as --shard takes it: "1/4".
std::string studyShardText(const StudyShard& shard);

}  // namespace linkwright
