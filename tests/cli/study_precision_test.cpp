// --precision: each point runs on along its own sequence until its interval
// is narrow enough, so its row is the row of a fixed run count, and the
// first run count that is narrow enough.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

const std::vector<std::string> kPath{"--set",  "hscale=200", "--set", "LocalAccOccup=40",
                                     "--seed", "3"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::size_t column(const std::vector<std::string>& header, const std::string& name) {
  const auto found = std::find(header.begin(), header.end(), name);
  EXPECT_NE(found, header.end()) << name;
  return static_cast<std::size_t>(found - header.begin());
}

struct Sweep {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

Sweep sweep(const std::vector<std::string>& args) {
  TemporaryDirectory directory;
  const CliResult result = runCli(args, directory.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const auto lines = splitLines(result.out);
  Sweep table;
  if (lines.empty()) return table;
  table.header = splitTabs(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) table.rows.push_back(splitTabs(lines[i]));
  return table;
}

double halfWidth(const Sweep& table, std::size_t row, const std::string& figure) {
  return (std::stod(table.rows[row][column(table.header, figure + "_ci95_high")]) -
          std::stod(table.rows[row][column(table.header, figure + "_ci95_low")])) /
         2;
}

std::string shortest(double value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

// The row of one point run `runs` times, as a plain sweep of that point gives it.
std::vector<std::string> fixedRow(const std::string& loss, const std::string& runs) {
  Sweep single = sweep(with(kPath, {"--sweep", "CoreLossRate=" + loss, "--runs", runs}));
  EXPECT_EQ(single.rows.size(), 1u);
  return single.rows.empty() ? std::vector<std::string>{} : single.rows[0];
}

TEST(StudyPrecision, EachPointStopsAtTheFirstRunCountNarrowEnough) {
  // The target is what 20 runs of the first point give, so that point
  // stops at 20 runs or before, and the other point where its own data say.
  const Sweep twenty = sweep(with(kPath, {"--sweep", "CoreLossRate=3", "--runs", "20"}));
  ASSERT_EQ(twenty.rows.size(), 1u);
  const std::string target = "MOSCQvalue=" + shortest(halfWidth(twenty, 0, "MOSCQvalue"));
  const auto study =
      with(kPath, {"--sweep", "CoreLossRate=3,6", "--runs", "3", "--precision", target});
  const Sweep precise = sweep(with(study, {"--jobs", "1"}));
  ASSERT_EQ(precise.rows.size(), 2u);
  const std::size_t runsColumn = column(precise.header, "runs");
  for (std::size_t point = 0; point < 2; ++point) {
    const std::string loss = point == 0 ? "3" : "6";
    SCOPED_TRACE("CoreLossRate=" + loss);
    const std::string runs = precise.rows[point][runsColumn];
    const int count = std::stoi(runs);
    ASSERT_GT(count, 3);  // runs were added
    ASSERT_LT(count, 1000);
    if (point == 0) {
      EXPECT_LE(count, 20);
    }
    // The row is that run count's row, byte for byte but the point index,
    // with the target reached...
    std::vector<std::string> row = precise.rows[point];
    std::vector<std::string> atCount = fixedRow(loss, runs);
    ASSERT_EQ(precise.header.back(), "reached");
    EXPECT_EQ(row.back(), "yes");
    row.pop_back();
    row.erase(row.begin());
    atCount.erase(atCount.begin());
    EXPECT_EQ(row, atCount);
    // ...narrow enough, and one run fewer was not.
    Sweep one{precise.header, {precise.rows[point]}};
    Sweep fewer{precise.header, {fixedRow(loss, std::to_string(count - 1))}};
    const double wanted = std::stod(target.substr(target.find('=') + 1));
    EXPECT_LE(halfWidth(one, 0, "MOSCQvalue"), wanted);
    EXPECT_GT(halfWidth(fewer, 0, "MOSCQvalue"), wanted);
  }
  // The same bytes on two jobs, and shard by shard.
  TemporaryDirectory directory;
  const CliResult one = runCli(with(study, {"--jobs", "1"}), directory.path());
  const CliResult two = runCli(with(study, {"--jobs", "2"}), directory.path());
  EXPECT_EQ(two.out, one.out);
  const CliResult shard = runCli(with(study, {"--shard", "1/2", "--no-header"}), directory.path());
  EXPECT_EQ(shard.out, splitLines(one.out)[2] + "\n");
}

TEST(StudyPrecision, AnUnreachableTargetStopsAtMaxRunsAndSaysSo) {
  const auto args = with(kPath, {"--sweep", "CoreLossRate=3,4", "--runs", "2", "--precision",
                                 "MOSCQvalue=0.000001", "--max-runs", "7"});
  const Sweep capped = sweep(args);
  ASSERT_EQ(capped.rows.size(), 2u);
  std::vector<std::string> expected = fixedRow("3", "7");
  expected.push_back("no");
  EXPECT_EQ(capped.rows[0], expected);
  TemporaryDirectory directory;
  const CliResult result = runCli(args, directory.path());
  EXPECT_EQ(result.exitStatus, 0);
  const std::vector<std::string> lines = splitLines(result.err);
  ASSERT_EQ(lines.size(), 2u) << result.err;
  Sweep one{capped.header, {capped.rows[0]}};
  EXPECT_EQ(lines[0],
            "linkwright-cli: point 0 (CoreLossRate=3) stopped at --max-runs 7 with a "
            "half-width of " +
                shortest(halfWidth(one, 0, "MOSCQvalue")) + " for MOSCQvalue, not 1e-06");
  EXPECT_EQ(lines[1].rfind("linkwright-cli: point 1 (CoreLossRate=4) stopped at --max-runs 7", 0),
            0u);
  // The same column in every machine format, and in the merge of shards.
  const CliResult json = runCli(with(args, {"--format", "jsonl"}), directory.path());
  EXPECT_NE(json.out.find(", \"reached\": \"no\"}\n"), std::string::npos) << json.out;
}

// --best keeps only its figure's runs of each point: the rows are those of
// the study without it, and each point is paired with the best over the
// runs both made.
TEST(StudyPrecision, BestPairsTheRunsEachPointMadeAndLeavesTheRowsAsTheyAre) {
  const auto study = with(kPath, {"--sweep", "CoreLossRate=3,6,9", "--runs", "3", "--precision",
                                  "MOSCQvalue=0.12", "--max-runs", "60", "--format", "jsonl"});
  TemporaryDirectory directory;
  const CliResult plain = runCli(study, directory.path());
  const CliResult best = runCli(with(study, {"--best", "MOSCQvalue"}), directory.path());
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  ASSERT_EQ(best.exitStatus, 0) << best.err;
  const std::vector<std::string> rows = splitLines(plain.out);
  std::vector<std::string> bestLines = splitLines(best.out);
  ASSERT_EQ(bestLines.size(), rows.size() + 1);
  const nlohmann::json report = nlohmann::json::parse(bestLines.back());
  bestLines.pop_back();
  // All but the manifest record, whose command line names --best.
  EXPECT_EQ(std::vector<std::string>(bestLines.begin() + 1, bestLines.end()),
            std::vector<std::string>(rows.begin() + 1, rows.end()));
  std::vector<std::int64_t> runs;
  for (std::size_t i = 1; i < rows.size(); ++i)
    runs.push_back(nlohmann::json::parse(rows[i]).at("runs").get<std::int64_t>());
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_NE(*std::min_element(runs.begin(), runs.end()),
            *std::max_element(runs.begin(), runs.end()));  // points stopped apart
  const std::size_t bestPoint = report.at("point").get<std::size_t>();
  ASSERT_EQ(report.at("against_best").size(), 2u);
  for (const auto& against : report.at("against_best")) {
    const std::size_t point = against.at("point").get<std::size_t>();
    SCOPED_TRACE(point);
    EXPECT_EQ(against.at("pairs").get<std::int64_t>(), std::min(runs[point], runs[bestPoint]));
  }
}

// Beyond its first 4096 runs a point keeps its runs in a temporary file in
// $TMPDIR: none is left behind, and a folder that cannot take it stops the
// study with the folder and the reason, no row for the point.
TEST(StudyPrecision, RunsBeyondMemoryGoToTheTemporaryFolderOrStopTheStudy) {
  const std::vector<std::string> args{"--sweep",      "jitterbuff=40mS",
                                      "--precision",  "MOSCQvalue=1e-300",
                                      "--max-runs",   "5000",
                                      "--set",        "hscale=100",
                                      "--plot-width", "10",
                                      "--seed",       "1",
                                      "--figures",    "MOSCQvalue",
                                      "--format",     "csv"};
  TemporaryDirectory directory;
  const std::filesystem::path folder = directory.path() / "tmp";
  std::filesystem::create_directory(folder);
  const CliResult kept = runCli(args, directory.path(), {{"TMPDIR", folder.string()}});
  EXPECT_EQ(kept.exitStatus, 0) << kept.err;
  const auto lines = splitLines(kept.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("0,40mS,5000,,", 0), 0u) << lines[1];
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  const std::string missing = (directory.path() / "missing").string();
  const CliResult failed = runCli(args, directory.path(), {{"TMPDIR", missing}});
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_EQ(splitLines(failed.out).size(), 1u);  // the header only
  EXPECT_EQ(failed.err, "linkwright-cli: cannot keep a point's runs in a temporary file in \"" +
                            missing + "\": No such file or directory\n");
}

TEST(StudyPrecision, MistakesAreUsageErrorsNamingTheOptionAndText) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const std::vector<std::string> sweepArgs{"--sweep", "CoreLossRate=3"};
  const std::vector<Case> cases{
      {with(sweepArgs, {"--precision", "MOSCQ"}),
       "--precision takes FIGURE=HALFWIDTH, not \"MOSCQ\""},
      {with(sweepArgs, {"--precision", "Nope=1"}),
       "--precision takes a figure's key (--help lists them) before =, not \"Nope\" in "
       "\"Nope=1\""},
      {with(sweepArgs, {"--precision", "MOSCQvalue=-1"}),
       "--precision takes a half-width above 0 after =, not \"-1\" in \"MOSCQvalue=-1\""},
      {with(sweepArgs, {"--precision", "MOSCQvalue=x"}),
       "--precision takes a half-width above 0 after =, not \"x\" in \"MOSCQvalue=x\""},
      {with(sweepArgs, {"--precision", "MOSCQvalue=0.1", "--max-runs", "0"}),
       "--max-runs takes a whole number from 2 to 1000000, not \"0\""},
      {with(sweepArgs, {"--precision", "MOSCQvalue=0.1", "--max-runs", "1000001"}),
       "--max-runs takes a whole number from 2 to 1000000, not \"1000001\""},
      {with(sweepArgs, {"--max-runs", "50"}), "--max-runs requires --precision"},
      {with(sweepArgs, {"--precision", "MOSCQvalue=0.1", "--runs", "1"}),
       "--precision needs --runs of 2 or more to start from, not 1"},
      {with(sweepArgs, {"--precision", "MOSCQvalue=0.1", "--runs", "20", "--max-runs", "10"}),
       "--max-runs 10 is below the --runs 20 to start from"},
      {{"--precision", "MOSCQvalue=0.1"},
       "--precision needs a study: --sweep, --compare or --find"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TemporaryDirectory directory;
    const CliResult result = runCli(c.args, directory.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(splitLines(result.err).at(0), "linkwright-cli: " + c.reason);
  }
}

}  // namespace
}  // namespace linkwright::testing
