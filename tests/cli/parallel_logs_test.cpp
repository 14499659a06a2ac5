// Processes started at once in one directory (a shell loop with `&`) each
// write logfile.dat; none may mix its lines into another's: the last to end
// leaves its whole log.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

// A log several times a pipe's or a write's size, so that the writers overlap.
const std::vector<std::string> kSettings{"--set", "hscale=10"};

std::vector<std::string> argsFor(int seed) {
  std::vector<std::string> args = kSettings;
  args.insert(args.end(), {"--seed", std::to_string(seed)});
  return args;
}

class ParallelLogs : public ::testing::TestWithParam<int> {};

TEST_P(ParallelLogs, EveryFinalLogIsOneWholeRun) {
  const int processes = GetParam();
  // Each process runs its own seed, so that its log tells which it was.
  std::set<std::string> wholeLogs;
  for (int seed = 1; seed <= processes; ++seed) {
    TemporaryDirectory alone;
    const CliResult result = runCli(argsFor(seed), alone.path());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    wholeLogs.insert(readFile(alone.path() / "logfile.dat"));
  }
  ASSERT_EQ(wholeLogs.size(), static_cast<std::size_t>(processes));

  constexpr int kRepeats = 6;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    SCOPED_TRACE("repeat " + std::to_string(repeat));
    TemporaryDirectory directory;
    std::vector<CliResult> results(static_cast<std::size_t>(processes));
    std::vector<std::thread> starters;
    for (int i = 0; i < processes; ++i) {
      starters.emplace_back([&, i] {
        results[static_cast<std::size_t>(i)] = runCli(argsFor(i + 1), directory.path());
      });
    }
    for (std::thread& starter : starters) starter.join();
    for (const CliResult& result : results) EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(wholeLogs.count(readFile(directory.path() / "logfile.dat")), 1u);
    // Nothing but the log is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator{}),
              1);
  }
}

INSTANTIATE_TEST_SUITE_P(Processes, ParallelLogs, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& testInfo) {
                           return std::to_string(testInfo.param) + "AtOnce";
                         });

}  // namespace
}  // namespace linkwright::testing
