#include "checks/study_manifest_check.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "study/study_manifest.h"

namespace linkwright::fuzz {

namespace {

// A manifest read, or the reason it was refused.
struct Reading {
  std::optional<std::string> manifestJson;
  std::string error;
};

template <typename Read>
Reading reading(Read read) {
  try {
    return {studyManifestJson(read()), ""};
  } catch (const StudyManifestError& error) {
    return {std::nullopt, error.what()};
  }
}

std::string describe(const Reading& reading) {
  return reading.manifestJson ? *reading.manifestJson : "refused: " + reading.error;
}

std::string compare(const char* what, const Reading& got, const Reading& tree) {
  if (got.manifestJson == tree.manifestJson && got.error == tree.error) return "";
  return std::string(what) + " gives " + describe(got) + " where the JSON tree gives " +
         describe(tree);
}

// The text as its JSON tree reads, written again compactly: no fast reading
// takes that spelling, so the whole reading decides.
Reading treeReading(std::string_view text) {
  nlohmann::ordered_json tree;
  try {
    tree = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception&) {
    return {std::nullopt, "it is not JSON"};
  }
  return reading([&] { return readStudyManifest(tree.dump()); });
}

// The first manifest of a two-shard sweep of the loss rate.
StudyManifest smallSweep() {
  StudyManifest manifest;
  manifest.version = "1.0";
  manifest.commandLine = {"linkwright-cli", "--sweep", "CoreLossRate=0:2:1", "--shard", "0/2"};
  manifest.study = "sweep";
  manifest.settings = {{"CoreLossRate", "0"}, {"CoreJitterMs", "20"}};
  manifest.seed = 7;
  manifest.runs = 3;
  manifest.plotWidthTwips = 7200;
  manifest.axes = {{"CoreLossRate", {"0", "1", "2"}}};
  manifest.shard = StudyShard{0, 2};
  manifest.figures = {"mos", "lossPercent"};
  manifest.format = "jsonl";
  return manifest;
}

std::string checkReadings(std::string_view text) {
  const Reading tree = treeReading(text);
  std::string broken =
      compare("the reading", reading([&] { return readStudyManifest(text); }), tree);
  if (!broken.empty()) return broken;

  static const StudyManifest first = smallSweep();
  static const std::string firstJson = studyManifestJson(first);
  broken = compare("the reading beside the small sweep",
                   reading([&] { return readStudyManifestBeside(text, firstJson, first); }), tree);
  if (!broken.empty() || !tree.manifestJson) return broken;

  // Beside itself every member matches in text, so only the command line
  // and shard are read again.
  const StudyManifest own = readStudyManifest(text);
  return compare("the reading beside itself",
                 reading([&] { return readStudyManifestBeside(text, text, own); }), tree);
}

}  // namespace

std::string checkStudyManifest(std::string_view text) {
  try {
    return checkReadings(text);
  } catch (const std::exception& error) {
    return std::string("a reading threw ") + error.what();
  }
}

}  // namespace linkwright::fuzz
