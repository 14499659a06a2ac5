// Several runs share one random sequence; --seed chooses where it starts.
#include <gtest/gtest.h>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

// Losses and discards vary from run to run, so equal lines mean equal draws.
const std::vector<std::string> kLossyPath{"--set", "CoreLossRate=5", "--set", "LocalAccOccup=40",
                                          "--json"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::vector<std::string> runLines(const std::vector<std::string>& args) {
  TemporaryDirectory directory;
  const CliResult result = runCli(args, directory.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  return splitLines(result.out);
}

TEST(RunsAndSeeds, RunsContinueOneSequenceAndRepeatAcrossProcesses) {
  const auto three = runLines(with(kLossyPath, {"--runs", "3"}));
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(runLines(with(kLossyPath, {"--runs", "3"})), three);
  // The first run starts where a single run starts; the later ones go on
  // from there instead of starting again.
  const auto one = runLines(kLossyPath);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(three[0], one[0]);
  const auto fields = [](const std::string& line) { return line.substr(line.find(", ")); };
  EXPECT_NE(fields(three[1]), fields(three[0]));
  EXPECT_NE(fields(three[2]), fields(three[1]));
  EXPECT_EQ(three[2].rfind("{\"run\": 3, ", 0), 0u);
}

TEST(RunsAndSeeds, SeedChangesTheRunsAndIsReproducible) {
  const auto unseeded = runLines(with(kLossyPath, {"--runs", "2"}));
  const auto seeded = runLines(with(kLossyPath, {"--runs", "2", "--seed", "7"}));
  EXPECT_EQ(runLines(with(kLossyPath, {"--runs", "2", "--seed", "7"})), seeded);
  EXPECT_NE(seeded, unseeded);
  EXPECT_NE(runLines(with(kLossyPath, {"--runs", "2", "--seed", "8"})), seeded);
  // std::mt19937's default state is the seed 5489.
  EXPECT_EQ(runLines(with(kLossyPath, {"--runs", "2", "--seed", "5489"})), unseeded);
  // Both ends of the seed's range are taken.
  EXPECT_EQ(runLines(with(kLossyPath, {"--seed", "0"})).size(), 1u);
  EXPECT_EQ(runLines(with(kLossyPath, {"--seed", "4294967295"})).size(), 1u);
}

TEST(RunsAndSeeds, LogHoldsTheLastRunOnly) {
  TemporaryDirectory directory;
  writeFile(directory.path() / "logfile.dat", std::string(200000, 'x'));
  const CliResult result =
      runCli({"--runs", "2", "--set", "hscale=200", "--json"}, directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::string log = readFile(directory.path() / "logfile.dat");
  // 10275 / 20 twips: 513 packets, one CR LF line each.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 513);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\r'), 513);
  EXPECT_EQ(log.find('x'), std::string::npos);
}

TEST(RunsAndSeeds, PlotWidthSetsThePacketCount) {
  struct Case {
    std::vector<std::string> args;
    const char* packets;
  };
  const Case cases[] = {
      {{}, "\"packets\": 2055,"},
      {{"--plot-width", "5"}, "\"packets\": 1,"},  // one packet's width at zoom 50
      {{"--plot-width", "20000", "--set", "hscale=3"}, "\"packets\": 66666,"},
      {{"--plot-width", "10275.9"}, "\"packets\": 2055,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packets);
    const auto lines = runLines(with(c.args, {"--json"}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.packets), std::string::npos) << lines[0];
  }
}

}  // namespace
}  // namespace linkwright::testing
