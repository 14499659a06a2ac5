// Replays the inputs the fuzzers found interesting, so a fault they once
// found stays fixed in every build, not only in a fuzzing build.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "checks/capture_reader_check.h"
#include "checks/fuzzed_run.h"
#include "checks/number_rules_check.h"
#include "checks/scenario_json_check.h"
#include "checks/study_manifest_check.h"
#include "checks/study_input_check.h"

namespace linkwright::fuzz {
namespace {

// Lists only the regular files directly inside the target's corpus folder, without descending into
// subfolders, in whatever order the directory iterator yields them. A missing folder makes
// directory_iterator throw std::filesystem::filesystem_error, which fails the test rather than
// passing it.
std::vector<std::filesystem::path> corpusFiles(const std::string& target) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = std::filesystem::path(LINKWRIGHT_FUZZ_CORPUS_DIR) / target;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

// Reads in binary mode so saved inputs reach the checks byte for byte, with no newline
// translation; a file that cannot be opened gives an empty string.
std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CorpusReplay, NumberRulesHoldOnEverySavedInput) {
  const auto files = corpusFiles("number_rules");
  // Without this, an empty or misnamed corpus folder would let the loop run zero times and the
  // test pass having checked nothing.
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    // Names the corpus file in any failure message, so a broken input can be found among many.
    SCOPED_TRACE(file.filename().string());
    // Each check returns an empty string when the input keeps its rules and otherwise a
    // description of what broke, which EXPECT_EQ prints beside the file name.
    EXPECT_EQ(checkNumberRules(contents(file)), "");
  }
}

TEST(CorpusReplay, RunInvariantsHoldOnEverySavedInput) {
  const auto files = corpusFiles("run");
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = contents(file);
    // The checks take raw bytes, so the string's storage is viewed as uint8_t; `bytes` owns that
    // storage and outlives the span passed on the next line.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(checkFuzzedRun(std::span(data, bytes.size())), "");
  }
}

TEST(CorpusReplay, ScenarioFilesAreTakenOrRefusedCleanly) {
  const auto files = corpusFiles("scenario_json");
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(checkScenarioJson(contents(file)), "");
  }
}

TEST(CorpusReplay, StudyInputsAreTakenSoundlyOrRefused) {
  const auto files = corpusFiles("study_input");
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(checkStudyInputs(contents(file)), "");
  }
}

TEST(CorpusReplay, ManifestsReadFastAsTheyReadWhole) {
  const auto files = corpusFiles("study_manifest");
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(checkStudyManifest(contents(file)), "");
  }
}

TEST(CorpusReplay, CapturesAreRatedSoundlyOrRefused) {
  const auto files = corpusFiles("capture_reader");
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = contents(file);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(checkCaptureBytes(std::span(data, bytes.size())), "");
  }
}

}  // namespace
}  // namespace linkwright::fuzz
