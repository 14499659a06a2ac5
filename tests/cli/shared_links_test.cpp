// Calls sharing the access links, end to end: the warning where they do not
// fit and --strict's refusal, one call as no setting at all, and the
// capacity curve and limit that a sweep and a search of the calls give.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

// Each call runs in a fresh temporary directory, so a log file left by one call never affects
// another.
CliResult run(std::vector<std::string> args) {
  TemporaryDirectory directory;
  CliResult result = runCli(args, directory.path());
  return result;
}

// Splits a line at tabs. std::getline drops a trailing empty cell, so "a\tb\t" gives two cells,
// and an empty line gives none.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

// G.729A in its own packets on two 512k leased lines: 26.4 kbit/s a call,
// 19 calls within each link.
const std::vector<std::string> kLeasedLines{"--set",  "codectype=G.729A",
                                            "--set",  "packetsize=codec's own",
                                            "--set",  "LocalLink=512k",
                                            "--set",  "RemoteLink=512k",
                                            "--seed", "1",
                                            "--runs", "5"};

// Takes args by value, so the caller's shared vector such as kLeasedLines is never modified.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Derived from the message's own numbers, 3 calls need 307.2 kbit/s, which is 102.4 a call. The
// 256k local link at 40 % occupancy has 256 × 0.6 = 153.6 kbit/s free, which fits 1 call. The idle
// 128k remote link has 128 free, which also fits 1.
constexpr char kOverfill[] =
    "Calls (calls): 3 calls need 307.2 kbit/s on the Local access link (256k), more than its "
    "free 153.6 kbit/s of 256 kbit/s at 40 % occupancy, which fits 1; 3 calls need 307.2 kbit/s "
    "on the Remote access link (128k), more than its free 128 kbit/s of 128 kbit/s at 0 % "
    "occupancy, which fits 1";

// Without --strict the run still happens: status 0, one warning line, and the usual two output
// lines. With --strict the same text, without "warning: ", starts a usage error with status 2.
TEST(SharedLinks, CallsThatOverfillALinkAreWarnedOfAndRefusedUnderStrict) {
  const std::vector<std::string> args{
      "--set", "calls=3",      "--set", "LocalLink=256k", "--set", "LocalAccOccup=40", "--seed",
      "2",     "--plot-width", "500"};
  const CliResult warned = run(args);
  EXPECT_EQ(warned.exitStatus, 0) << warned.err;
  EXPECT_EQ(warned.err, "linkwright-cli: warning: " + std::string(kOverfill) + "\n");
  EXPECT_EQ(splitLines(warned.out).size(), 2u) << warned.out;

  TemporaryDirectory directory;
  const CliResult strict = runCli(with(args, {"--strict"}), directory.path());
  EXPECT_EQ(strict.exitStatus, 2);
  EXPECT_EQ(strict.err.rfind("linkwright-cli: " + std::string(kOverfill) + "\n", 0), 0u)
      << strict.err;
  EXPECT_EQ(strict.out, "");
  // An empty directory shows that the refusal came before any run wrote a log or any other file.
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));

  // Calls that fit say nothing.
  const CliResult fits = run(with(kLeasedLines, {"--set", "calls=19", "--plot-width", "500"}));
  // 19 calls need 19 × 26.4 = 501.6 kbit/s, within 512. Twenty would need 528, as the sweep
  // warning below states, so this run must stay silent.
  EXPECT_EQ(fits.exitStatus, 0);
  EXPECT_EQ(fits.err, "");
}

// Setting calls=1 must print byte for byte what the run without the setting prints, in JSON with
// the same seed. Only a second call changes the result.
TEST(SharedLinks, OneCallIsTheRunWithoutTheSetting) {
  const std::vector<std::string> args{"--set", "LocalAccOccup=30", "--seed", "5", "--runs", "3",
                                      "--json"};
  const CliResult plain = run(args);
  const CliResult one = run(with(args, {"--set", "calls=1"}));
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_EQ(one.exitStatus, 0) << one.err;
  EXPECT_EQ(one.out, plain.out);
  // A second call on the same links is a different run.
  EXPECT_NE(run(with(args, {"--set", "calls=2"})).out, plain.out);
}

// The sweep gives a header plus one row per call count, 17 lines in all. Column 1 holds calls, and
// column 4 holds MOSStandard_mean for the two figures asked for.
TEST(SharedLinks, SweepOfCallsDrawsTheCapacityCurve) {
  const CliResult result =
      run(with(kLeasedLines, {"--sweep", "calls=1:16", "--figures", "MOSStandard,MouthToEar"}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> lines = splitLines(result.out);
  ASSERT_EQ(lines.size(), 17u) << result.out;
  const std::vector<std::string> header = cellsOf(lines[0]);
  ASSERT_EQ(header[1], "calls");
  ASSERT_EQ(header[4], "MOSStandard_mean");
  // Row i holds calls=i, because the sweep starts at 1 with step 1. The loop below checks this
  // before mosAt relies on it.
  const auto mosAt = [&](std::size_t calls) { return std::stod(cellsOf(lines[calls])[4]); };
  for (std::size_t calls = 1; calls <= 16; ++calls) {
    EXPECT_EQ(cellsOf(lines[calls])[1], std::to_string(calls));
  }
  // The others' voice queues ahead of the call's: the MOS falls with them.
  EXPECT_GT(mosAt(1), mosAt(4));
  EXPECT_GT(mosAt(4), mosAt(8));
  EXPECT_GT(mosAt(8), mosAt(16));
  // Absolute bounds as well as the falling order: one call keeps the MOS above 3.9, and sixteen
  // push it below 1.5.
  EXPECT_GT(mosAt(1), 3.9);
  EXPECT_LT(mosAt(16), 1.5);
}

// The search tries call counts from 1 to 64 until MOSStandard drops below 3.6. The upper end, 64
// calls, needs 64 × 26.4 = 1689.6 kbit/s, so it draws a --find warning but is still searched.
TEST(SharedLinks, SearchOfCallsGivesTheMostThatKeepTheMosAndItsBracket) {
  const CliResult result =
      run(with(kLeasedLines, {"--find", "calls=1:64", "--until", "MOSStandard<3.6"}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // 64 calls need more than the links: the search is warned of, not refused.
  EXPECT_EQ(result.err.rfind("linkwright-cli: warning: --find: Calls (calls): 64 calls need "
                             "1689.6 kbit/s on the Local access link (512k)",
                             0),
            0u)
      << result.err;
  const std::vector<std::string> lines = splitLines(result.out);
  ASSERT_GE(lines.size(), 4u);
  // The last two lines are the crossing and its uncertainty bracket. Every line between the header
  // and them is a tested point.
  EXPECT_EQ(lines[lines.size() - 2], "crossing: MOSStandard<3.6 from calls=6 (not at 5)");
  EXPECT_EQ(lines.back(),
            "uncertain: from calls=5 to 6, the nearest tested points on either side whose 95 % "
            "interval excludes 3.6");
  // Calls are tried whole, each once.
  std::vector<std::string> tried;
  // Each tested point's first cell must be digits only, so calls are whole, and must not repeat an
  // earlier point.
  for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
    const std::string value = cellsOf(lines[i])[0];
    EXPECT_EQ(value.find_first_not_of("0123456789"), std::string::npos) << value;
    EXPECT_EQ(std::count(tried.begin(), tried.end(), value), 0) << value;
    tried.push_back(value);
  }
}

// A sweep warns only at the first value that does not fit, 20 calls, and then counts the later
// values that fail too. For 18:22 those are 21 and 22, so "2 more values, the last 22"; for 19:21
// only 21 remains.
TEST(SharedLinks, ASweepWarnsOnceAtTheFirstCallsThatDoNotFit) {
  const struct {
    const char* values;
    const char* tail;  // after the warning of 20 calls
  } cases[] = {
      {"calls=18:22", " (and so do 2 more values, the last 22)"},
      {"calls=19:21", " (and so do 1 more value, 21)"},
      {"calls=20", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    const CliResult result = run(with(kLeasedLines, {"--sweep", c.values, "--plot-width", "500"}));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err,
              "linkwright-cli: warning: --sweep: Calls (calls): 20 calls need 528 kbit/s on the "
              "Local access link (512k), more than its free 512 kbit/s of 512 kbit/s at 0 % "
              "occupancy, which fits 19; 20 calls need 528 kbit/s on the Remote access link "
              "(512k), more than its free 512 kbit/s of 512 kbit/s at 0 % occupancy, which fits "
              "19" +
                  std::string(c.tail) + "\n");
  }
}

// Each study checks the calls values before running. A step of 0.5 from 1 yields 1.5, a range from
// 0 includes 0, and a search up to 2000 exceeds 1000, and all three are refused with status 2. A
// sweep range without a step is refused for any setting.
TEST(SharedLinks, CallsAreWholeInEveryStudy) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--sweep", "calls=1:2:0.5"},
       "--sweep \"calls=1:2:0.5\": Calls (calls) takes a whole number from 1 to 1000, not "
       "\"1.5\""},
      {{"--sweep", "calls=0:4"},
       "--sweep \"calls=0:4\": Calls (calls) takes a whole number from 1 to 1000, not \"0\""},
      {{"--find", "calls=1:2000", "--until", "MOSStandard<3.6"},
       "--find \"calls=1:2000\": Calls (calls) takes a whole number from 1 to 1000, not "
       "\"2000\""},
      {{"--sweep", "Base_Delay=0:100"}, "--sweep \"Base_Delay=0:100\": a range is FROM:TO:STEP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const CliResult result = run(c.args);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err.rfind("linkwright-cli: " + std::string(c.message) + "\n", 0), 0u)
        << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace linkwright::testing
