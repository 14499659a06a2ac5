// --capacity: each link's per-call bandwidth and the calls that fit, the
// Erlang B demand, and the "capacity" member of --json.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

// A branch on ADSL at 60 % occupancy calling a site on a 512k line.
const std::vector<std::string> kBranch{"--set",        "LocalLink=ADSL",
                                       "--set",        "LocalAccOccup=60",
                                       "--set",        "RemoteLink=512k",
                                       "--set",        "codectype=G.729A",
                                       "--plot-width", "500",
                                       "--log",        "none"};

// Takes the base arguments by value, so appending the extra options changes only this copy and
// kBranch stays the same for every test.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The lines after the run's table and its blank line.
std::vector<std::string> reportLines(const CliResult& result) {
  // The run's table is a header and one result line, then the blank line at index 2, so the report
  // begins at index 3. EXPECT_GE does not stop the function; on shorter output lines.at(2) throws
  // std::out_of_range, which gtest reports as a failure.
  std::vector<std::string> lines = splitLines(result.out);
  EXPECT_GE(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines.at(2), "");
  return std::vector<std::string>(lines.begin() + 3, lines.end());
}

TEST(Capacity, ReportsEachLinkAndTheErlangDemand) {
  TemporaryDirectory directory;
  const CliResult result = runCli(
      with(kBranch, {"--capacity", "--voice-share", "33", "--erlangs", "10", "--blocking", "0.1"}),
      directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> expected{
      "Capacity: G.729A, 20 ms packets of 20 bytes of voice and 40 bytes of IP/UDP/RTP; one "
      "call, one direction",
      "link                type       framing     rate kbit/s  occupancy %  free kbit/s  bytes  "
      "call kbit/s  calls  calls in 33 % of rate  E at 0.1 %",
      "Local LAN           1000BaseX  Ethernet        1000000            0    1000000.0     78  "
      "       31.2  32051                  10576    31812.02",
      "Local access link   ADSL       PPPoA/AAL5         1500           60        600.0    106  "
      "       42.4     14                     11        5.45",
      "Remote access link  512k       PPP/HDLC            512            0        512.0     66  "
      "       26.4     19                      6        8.72",
      "Remote LAN          1000BaseX  Ethernet        1000000            0    1000000.0     78  "
      "       31.2  32051                  10576    31812.02",
      "The path fits 14 calls in the rates its occupancies leave free.",
      "calls: whole calls in the free rate; E: the busy-hour traffic they take at 0.1 % blocking "
      "(Erlang B).",
      "",
      "Erlang B: 10 E at 0.1 % blocking needs 21 circuits",
      "link                kbit/s  fits the free rate  fits 33 % of rate",
      "Local LAN            655.2  yes                 yes",
      "Local access link    890.4  no                  no",
      "Remote access link   554.4  no                  no",
      "Remote LAN           655.2  yes                 yes",
  };
  EXPECT_EQ(reportLines(result), expected);
}

// The report follows --summary; an occupancy in tenths frees a rate in tenths.
TEST(Capacity, FollowsTheSummaryInTheLocalesNumbers) {
  TemporaryDirectory directory;
  const CliResult result = runCli(
      with(kBranch, {"--capacity", "--summary", "--runs", "2", "--set", "LocalAccOccup=62.5"}),
      directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> lines = splitLines(result.out);
  const auto heading = std::find(lines.begin(), lines.end(),
                                 "Capacity: G.729A, 20 ms packets of 20 bytes of voice and 40 "
                                 "bytes of IP/UDP/RTP; one call, one direction");
  ASSERT_NE(heading, lines.end()) << result.out;
  EXPECT_EQ(*(heading - 1), "");
  EXPECT_EQ(*(heading + 3),
            "Local access link   ADSL       PPPoA/AAL5         1500         62.5        562.5    "
            "106         42.4     13                      35      6.61");
}

// ordered_json keeps the keys in their written order, so the test can check that "run" comes first
// and "capacity" comes last. The test gives no --blocking, and the count is 18 circuits rather
// than the 21 at 0.1 %. 18 × 42.4 = 763.2 kbit/s does not fit ADSL's 600 free, while 18 × 26.4 =
// 475.2 fits the 512k line's 512.
TEST(Capacity, JsonCarriesItLastInEveryRun) {
  TemporaryDirectory directory;
  const CliResult result = runCli(
      with(kBranch, {"--capacity", "--json", "--runs", "2", "--erlangs", "10"}), directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> lines = splitLines(result.out);
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    const auto run = nlohmann::ordered_json::parse(line);
    EXPECT_EQ(run.items().begin().key(), "run");
    std::string last;
    for (const auto& [key, value] : run.items()) last = key;
    EXPECT_EQ(last, "capacity");
    const auto& capacity = run.at("capacity");
    EXPECT_EQ(capacity.at("callsThatFit"), 14);
    EXPECT_EQ(capacity.at("circuits"), 18);
    EXPECT_EQ(capacity.at("ipBytes"), 60);
    const auto& adsl = capacity.at("links").at("localAccess");
    EXPECT_EQ(adsl.at("framing"), "PPPoA/AAL5");
    EXPECT_EQ(adsl.at("packetBytes"), 106);
    EXPECT_DOUBLE_EQ(adsl.at("callKbps").get<double>(), 42.4);
    EXPECT_EQ(adsl.at("freeKbps"), 600);
    EXPECT_EQ(adsl.at("callsAtFree"), 14);
    EXPECT_EQ(adsl.at("circuitsFitFree"), false);
    EXPECT_EQ(capacity.at("links").at("remoteAccess").at("circuitsFitFree"), true);
  }
  // Without --capacity the lines end as they always have.
  const CliResult plain = runCli(with(kBranch, {"--json"}), directory.path());
  EXPECT_EQ(nlohmann::json::parse(splitLines(plain.out).at(0)).count("capacity"), 0u);
}

// A setting the capacity cannot read stops the run that reads it first.
TEST(Capacity, StopsWithTheRunOnASettingItCannotRead) {
  // "busy" is not a number for the strict occupancy rule, so run 1 stops with status 1 before any
  // capacity report is printed.
  TemporaryDirectory directory;
  const CliResult result =
      runCli(with(kBranch, {"--capacity", "--set", "RemoteAccOccup=busy"}), directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "linkwright-cli: run 1 stopped: type mismatch: Remote access occupancy "
            "(RemoteAccOccup) is not a number: \"busy\"\n");
  EXPECT_EQ(result.out.find("Capacity"), std::string::npos);
}

}  // namespace
}  // namespace linkwright::testing
