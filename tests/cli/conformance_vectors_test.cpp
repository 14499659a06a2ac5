// Each reference vector through the program: its arguments in an empty
// directory must give the expected standard output, with and without
// --json, and the expected logfile.dat byte for byte. The congested-path
// vector is the golden output of a congested scenario with route flaps and
// link failures over three runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

const std::filesystem::path kVectors = std::filesystem::path(LINKWRIGHT_TEST_DATA_DIR) / "vectors";

std::vector<std::string> vectorArguments(const std::string& name) {
  const auto scenario = nlohmann::json::parse(readFile(kVectors / name / "scenario.json"));
  return scenario.at("args").get<std::vector<std::string>>();
}

class ConformanceVector : public ::testing::TestWithParam<std::string> {};

TEST_P(ConformanceVector, TableOutputAndLogMatch) {
  const std::filesystem::path expected = kVectors / GetParam();
  TemporaryDirectory directory;
  const CliResult result = runCli(vectorArguments(GetParam()), directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, readFile(expected / "stdout.tsv"));
  // Compared as a boolean first so a mismatch does not print 60 kB twice.
  const std::string log = readFile(directory.path() / "logfile.dat");
  const std::string expectedLog = readFile(expected / "logfile.dat");
  EXPECT_EQ(log.size(), expectedLog.size());
  EXPECT_TRUE(log == expectedLog) << "logfile.dat differs from the vector's";
}

// Each line holds the vector's line byte for byte up to its closing brace;
// the figures, delay and rating keys follow it.
TEST_P(ConformanceVector, JsonOutputMatches) {
  TemporaryDirectory directory;
  std::vector<std::string> args = vectorArguments(GetParam());
  args.push_back("--json");
  const CliResult result = runCli(args, directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto lines = splitLines(result.out);
  const auto expected = splitLines(readFile(kVectors / GetParam() / "stdout.jsonl"));
  ASSERT_EQ(lines.size(), expected.size());
  EXPECT_EQ(result.out.back(), '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t added = line.find(", \"figures\": ");
    ASSERT_NE(added, std::string::npos) << line;
    EXPECT_EQ(line.substr(0, added) + "}", expected[i]);
    EXPECT_EQ(line.back(), '}');
  }
}

std::vector<std::string> vectorNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kVectors)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Vectors, ConformanceVector, ::testing::ValuesIn(vectorNames()), testName);

}  // namespace
}  // namespace linkwright::testing
