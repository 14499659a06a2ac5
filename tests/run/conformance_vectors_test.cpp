/*
 * Replays each recorded conformance vector and requires the run to reproduce its recorded output
 * exactly. Every folder under the test data "vectors" directory that holds scenario.json becomes
 * one parameterised test. Its JSON sets the scenario's settings by name, picks a seeded or default
 * generator, and gives how many runs to make. All runs share that generator and one packet log.
 * Each run's tab-separated result fields must equal the matching line of stdout.tsv, and the whole
 * log must equal logfile.dat byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "output/canvas_geometry.h"
#include "output/null_canvas.h"
#include "output/packet_log_file.h"
#include "output/plot_call_length.h"
#include "run/run_simulation.h"
#include "support/recording_result_fields.h"
#include "support/scenario_by_name.h"

namespace linkwright {
namespace {

namespace fs = std::filesystem;

// Root of the vector folders; each subfolder holds scenario.json, stdout.tsv and logfile.dat.
const fs::path kVectors = fs::path(LINKWRIGHT_TEST_DATA_DIR) / "vectors";

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The first line of stdout.tsv is a header and is dropped; each remaining line is one run's
// fields, in run order. A missing file gives an empty list, which the run-count assertion then
// rejects.
std::vector<std::string> expectedFieldLines(const fs::path& folder) {
  std::istringstream text(readFile(folder / "stdout.tsv"));
  std::vector<std::string> lines;
  std::string line;
  std::getline(text, line);  // the header
  while (std::getline(text, line)) lines.push_back(line);
  return lines;
}

// The first line where two logs part, for a readable failure.
std::string firstDifference(const std::string& actual, const std::string& expected) {
  // Lines are numbered from 1 and reported as packets, one logged packet per line.
  std::istringstream a(actual);
  std::istringstream e(expected);
  std::string lineA;
  std::string lineE;
  // The loop ends only by returning, either when both logs run out together or at the first line
  // that differs.
  for (int packet = 1;; ++packet) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreE = static_cast<bool>(std::getline(e, lineE));
    if (!moreA && !moreE) return "no line differs";
    // The moreA != moreE test catches one log being longer than the other even where the last
    // lines read compare equal.
    if (lineA != lineE || moreA != moreE) {
      return "packet " + std::to_string(packet) + ": got \"" + lineA + "\", expected \"" + lineE +
             "\"";
    }
  }
}

// The parameter is a vector folder's name under kVectors.
class ConformanceVector : public ::testing::TestWithParam<std::string> {};

TEST_P(ConformanceVector, FieldsAndLogMatchByteForByte) {
  const fs::path folder = kVectors / GetParam();
  const nlohmann::json description = nlohmann::json::parse(readFile(folder / "scenario.json"));

  Scenario scenario;
  for (const auto& [name, value] : description.at("settings").items()) {
    testing::setByName(scenario, name, value.get<std::string>());
  }
  // A null seed means the generator's default construction; otherwise the 32-bit seed given. The
  // one generator serves every run, so run 2 starts where run 1's draws left it.
  std::unique_ptr<RandomSource> random =
      description.at("seed").is_null()
          ? std::make_unique<RandomSource>()
          : std::make_unique<RandomSource>(description.at("seed").get<std::uint32_t>());

  // One temporary folder per vector keeps vectors from writing into each other's log file.
  const fs::path directory = fs::path(::testing::TempDir()) / ("vector-" + GetParam());
  fs::create_directories(directory);
  // A single log file gathers the packets of all runs, in order, to be compared whole after the
  // loop.
  PacketLogFile log((directory / "logfile.dat").string());
  // The canvases get the fixed delay and quality canvas sizes, the same geometry on every vector.
  NullCanvas delayCanvas(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips);
  NullCanvas qualityCanvas(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips);

  const std::vector<std::string> expected = expectedFieldLines(folder);
  const int runs = description.at("runs").get<int>();
  // The expected list must have exactly one line per run; otherwise expected[run] below could read
  // past its end.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(runs));
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    testing::RecordingResultFields fields;
    RunOutputs outputs{log, delayCanvas, qualityCanvas, fields};
    // classicCallLength derives the call length from the scenario's zoom alone, so the run length
    // does not depend on canvas width here.
    runSimulation(scenario, classicCallLength(scenario.zoom), *random, outputs);
    EXPECT_EQ(fields.tabSeparated(), expected[static_cast<std::size_t>(run)]);
  }

  const std::string actualLog = readFile(directory / "logfile.dat");
  const std::string expectedLog = readFile(folder / "logfile.dat");
  // Compares with == rather than EXPECT_EQ so a mismatch prints only the first differing packet
  // line, not two whole logs.
  EXPECT_TRUE(actualLog == expectedLog) << firstDifference(actualLog, expectedLog);
  fs::remove_all(directory);
}

// Only folders holding scenario.json count as vectors; sorting gives a fixed test order, since
// directory iteration order is unspecified.
std::vector<std::string> vectorNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kVectors)) {
    if (entry.is_directory() && fs::exists(entry.path() / "scenario.json")) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Test names may hold only letters, digits and underscores, so each '-' in a folder name becomes
// '_': "a-b" is reported as "a_b".
INSTANTIATE_TEST_SUITE_P(Vectors, ConformanceVector, ::testing::ValuesIn(vectorNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace linkwright
