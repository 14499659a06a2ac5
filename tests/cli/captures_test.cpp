// --pcap and --rate end to end: a written capture read by an independent
// reader, rated back, and the captures that cannot be rated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_process.h"
#include "support/capture_fixture.h"
#include "scenario/codec_table.h"
#include "support/unwritable_directory.h"

namespace linkwright::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kCall{"--set", "CoreLossRate=2", "--set", "Jitter=15", "--runs",
                                     "3",     "--seed",         "5",     "--log",     "none"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::vector<nlohmann::json> jsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  for (const std::string& line : splitLines(out)) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

bool tsharkInstalled() {
  return std::system("command -v tshark >/dev/null 2>&1") == 0;
}

// What tshark prints for a capture with these arguments.
std::string tshark(const fs::path& capture, const std::string& arguments) {
  const std::string command = "tshark -r '" + capture.string() + "' " + arguments + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

// tshark's RTP stream table: one row of whitespace-separated columns a stream.
std::vector<std::vector<std::string>> tsharkStreams(const fs::path& capture) {
  // Without its RTP heuristic: the streams are those the SIP calls set up.
  const std::string text = tshark(capture, "-q -o rtp.heuristic_rtp:FALSE -z rtp,streams");
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : splitLines(text)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    if (row.size() >= 17 && row[6].rfind("0x", 0) == 0) rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[6] < b[6]; });
  return rows;
}

TEST(Captures, AnIndependentReaderAgreesWithTheRunsAndTheRating) {
  if (!tsharkInstalled())
    GTEST_SKIP() << "tshark is not installed (scripts/install-deps.sh installs it)";
  TemporaryDirectory directory;
  const CliResult runs = runCli(
      with(kCall, {"--json", "--pcap", "call.pcap", "--packets", "packets.csv"}), directory.path());
  ASSERT_EQ(runs.exitStatus, 0) << runs.err;
  const CliResult rated = runCli({"--rate", "call.pcap", "--json"}, directory.path());
  ASSERT_EQ(rated.exitStatus, 0) << rated.err;

  const auto runLines = jsonLines(runs.out);
  const auto ratedLines = jsonLines(rated.out);
  const auto rows = tsharkStreams(directory.path() / "call.pcap");
  ASSERT_EQ(runLines.size(), 3u);
  ASSERT_EQ(ratedLines.size(), 3u);
  ASSERT_EQ(rows.size(), 3u);

  // Every packet's checksums are good, and one SIP call a run sets its stream up.
  EXPECT_EQ(tshark(directory.path() / "call.pcap",
                   "-o udp.check_checksum:TRUE -o ip.check_checksum:TRUE "
                   "-Y 'udp.checksum.status!=1 || ip.checksum.status!=1'"),
            "");
  const std::string sip = tshark(directory.path() / "call.pcap", "-q -z sip,stat");
  EXPECT_NE(sip.find("INVITE          :     3 Packets"), std::string::npos) << sip;
  EXPECT_NE(sip.find("BYE             :     3 Packets"), std::string::npos) << sip;
  EXPECT_NE(sip.find("SIP 200 OK              :     6 Packets"), std::string::npos) << sip;

  // Each run's losses from its first arrival to its last, by --packets.
  std::map<long long, std::vector<std::string>> fatesByRun;
  const auto lines = splitLines(readFile(directory.path() / "packets.csv"));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::istringstream row(lines[i]);
    std::string run;
    std::string index;
    std::string fate;
    std::getline(row, run, ',');
    std::getline(row, index, ',');
    std::getline(row, fate, ',');
    fatesByRun[std::stoll(run)].push_back(fate);
  }
  std::vector<long long> lostBetweenArrivals;
  for (const auto& [run, fates] : fatesByRun) {
    const auto arrived = [](const std::string& fate) { return fate != "lost"; };
    const auto first = std::find_if(fates.begin(), fates.end(), arrived);
    const auto last = std::find_if(fates.rbegin(), fates.rend(), arrived).base();
    lostBetweenArrivals.push_back(std::count(first, last, std::string("lost")));
  }
  ASSERT_EQ(lostBetweenArrivals.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE("run " + std::to_string(k + 1));
    const nlohmann::json& run = runLines[k];
    const nlohmann::json& capture = ratedLines[k].at("capture");
    const std::vector<std::string>& row = rows[k];
    char ssrc[16];
    std::snprintf(ssrc, sizeof ssrc, "0x%08X", 0x4C570001u + static_cast<unsigned>(k));
    EXPECT_EQ(row[6], ssrc);
    EXPECT_EQ(row[7], "g711U");
    const long long arrived =
        run.at("played").get<long long>() + run.at("discarded").get<long long>();
    EXPECT_EQ(std::stoll(row[8]), arrived);
    EXPECT_EQ(capture.at("received").get<long long>(), arrived);
    // tshark sees the losses between the first and last packet; the sender's
    // reports give the rating those before and after too.
    EXPECT_EQ(std::stoll(row[9]), lostBetweenArrivals[k]);
    EXPECT_EQ(capture.at("lost").get<long long>(), run.at("lost").get<long long>());
    EXPECT_EQ(capture.at("rtcp").at("senderPackets").get<long long>(),
              run.at("packets").get<long long>());
    EXPECT_NEAR(std::stod(row[16]), capture.at("maxJitterMs").get<double>(), 0.0005);
  }
}

struct BadCapture {
  const char* name;
  // Lays the file out as `capture` in the directory.
  void (*make)(const fs::path& directory);
  bool printsRows;       // the packets before the fault are rated
  std::string errStart;  // standard error begins so
  std::string errEnd;    // and ends so
};

void writeText(const fs::path& directory) {
  writeFile(directory / "capture", "hello\n");
}

void writeCut(const fs::path& directory) {
  std::vector<FixtureFrame> frames;
  for (const FixturePacket& packet : steadyStream(10)) {
    frames.push_back({packet.arrivalNs, rtpFrame(packet, FixtureLink::kEthernet)});
  }
  writeFixtureCapture((directory / "whole").string(), FixtureLink::kEthernet, frames);
  const std::string bytes = readFile(directory / "whole");
  writeFile(directory / "capture", bytes.substr(0, bytes.size() - 30));
}

void writeNoRtp(const fs::path& directory) {
  std::vector<FixtureFrame> frames;
  for (int i = 0; i < 1234; ++i) {
    const auto n = static_cast<std::uint8_t>(i);
    frames.push_back({std::int64_t{i} * 1000, udpFrame(53, 5353, {0x12, n, 1, 0, 0, 1})});
  }
  writeFixtureCapture((directory / "capture").string(), FixtureLink::kEthernet, frames);
}

void writeRestart(const fs::path& directory) {
  std::vector<FixturePacket> packets = steadyStream(30);
  for (std::size_t i = 20; i < 30; ++i) {
    packets[i].sequence = static_cast<std::uint16_t>(40000 + i);
    packets[i].rtpTimestamp = static_cast<std::uint32_t>(777777 + 160 * i);
  }
  std::vector<FixtureFrame> frames;
  for (const FixturePacket& packet : packets) {
    frames.push_back({packet.arrivalNs, rtpFrame(packet, FixtureLink::kEthernet)});
  }
  writeFixtureCapture((directory / "capture").string(), FixtureLink::kEthernet, frames);
}

class BadCaptureCase : public ::testing::TestWithParam<BadCapture> {};

TEST_P(BadCaptureCase, SaysWhatIsWrongWithStatusOne) {
  const BadCapture& c = GetParam();
  TemporaryDirectory directory;
  c.make(directory.path());
  const CliResult result = runCli({"--rate", "capture"}, directory.path());
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << result.err;
  ASSERT_GE(result.err.size(), c.errEnd.size());
  EXPECT_EQ(result.err.substr(result.err.size() - c.errEnd.size()), c.errEnd) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  if (c.printsRows) {
    const auto lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[0].rfind("Stream\tCodec\tJitterLevel", 0), 0u);
  } else {
    EXPECT_EQ(result.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rate, BadCaptureCase,
    ::testing::Values(
        BadCapture{"NotACapture", writeText, false,
                   "linkwright-cli: capture is not a packet capture (pcap or pcapng): ",
                   "unknown file format\n"},
        BadCapture{"Truncated", writeCut, true,
                   "linkwright-cli: capture is cut short after 9 packets (truncated dump file",
                   "); the packets before the cut are rated\n"},
        BadCapture{"NoRtpStream", writeNoRtp, false,
                   "linkwright-cli: capture: no RTP stream among 1,234 UDP packets\n", "\n"}),
    [](const ::testing::TestParamInfo<BadCapture>& captureInfo) {
      return std::string(captureInfo.param.name);
    });

// A sequence restart is a new segment: the whole stream is rated, and the
// note says where.
TEST(Captures, ASequenceRestartIsNotedAndTheWholeStreamRated) {
  TemporaryDirectory directory;
  writeRestart(directory.path());
  const CliResult result = runCli({"--rate", "capture"}, directory.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err,
            "linkwright-cli: stream 192.0.2.1:7000 > 198.51.100.2:7002 SSRC 0x11223344 PT 0: the "
            "sequence restarts at its packet 21 (40020 after 119); a new segment starts there\n");
  const auto lines = splitLines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  EXPECT_EQ(lines[0].rfind("Stream\tCodec\tJitterLevel", 0), 0u);
}

TEST(Captures, ARunThatStopsLeavesNoCapture) {
  TemporaryDirectory directory;
  const CliResult result = runCli(
      {"--set", "codectype=G.999", "--pcap", "call.pcap", "--log", "none"}, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(fs::is_empty(directory.path())) << "a file or its temporary is left";
}

TEST(Captures, AnUnwritablePlaceIsAFileErrorBeforeAnyRun) {
  TemporaryDirectory directory;
  const UnwritableDirectory locked(directory.path());
  if (!locked.path()) GTEST_SKIP() << locked.whyNot();
  const std::string target = (*locked.path() / "call.pcap").string();
  const CliResult result = runCli({"--pcap", target, "--log", "none"}, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "linkwright-cli: file error: cannot write \"" + target + "\": Permission denied\n");
}

TEST(Captures, OptionsThatDoNotGoTogetherAreUsageErrors) {
  TemporaryDirectory directory;
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--rtp-port", "5004"}, "--rtp-port requires --rate"},
      {{"--base-delay", "40"}, "--base-delay requires --rate"},
      {{"--rate", "a.pcap", "--pcap", "b.pcap"}, "--rate excludes --pcap"},
      {{"--rate", "a.pcap", "--rtp-port", "0"},
       "--rtp-port takes a UDP port from 1 to 65535, not \"0\""},
      {{"--rate", "a.pcap", "--base-delay", "-5"},
       "--base-delay takes a delay in ms from 0 to 1000000000, not \"-5\""},
      {{"--rate", "a.pcap", "--runs", "2"}, "--rate excludes --runs"},
      {{"--seed", "1", "--rate", "a.pcap"}, "--rate excludes --seed"},
      {{"--rate", "a.pcap", "--png", "x"}, "--rate excludes --png"},
      {{"--rate", "a.pcap", "--sweep", "Jitter=1,2"},
       "--sweep over a capture takes jitterbuff and codectype, not Jitter"},
      {{"--pcap", "a.pcap", "--sweep", "Jitter=1,2"}, "--pcap writes plain runs, not a study"},
  };
  for (const auto& [args, reason] : cases) {
    SCOPED_TRACE(reason);
    const CliResult result = runCli(args, directory.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(splitLines(result.err).at(0), "linkwright-cli: " + reason);
  }
}

TEST(Captures, ASweepRatesEveryStreamAtEveryBufferSize) {
  TemporaryDirectory directory;
  ASSERT_EQ(runCli(with(kCall, {"--pcap", "call.pcap"}), directory.path()).exitStatus, 0);
  const CliResult result =
      runCli({"--rate", "call.pcap", "--sweep", "jitterbuff=*"}, directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto lines = splitLines(result.out);
  ASSERT_EQ(lines.size(), 1u + 7 * 3);
  EXPECT_EQ(lines[0].rfind("jitterbuff\tStream\tJitterLevel\t", 0), 0u);
  EXPECT_EQ(
      lines[1].rfind("Disabled\t192.0.2.10:16384 > 198.51.100.20:5004 SSRC 0x4c570001 PT 0\t", 0),
      0u);
  EXPECT_EQ(lines[21].rfind("200mS\t192.0.2.10:16388 > ", 0), 0u);
  // Without a buffer nothing is discarded, and standard error says why,
  // once, leaving the rows one table; a sweep without "Disabled" says nothing.
  EXPECT_EQ(splitTabs(lines[1]).at(4), ".%");
  EXPECT_EQ(result.err,
            "linkwright-cli: note: jitterbuff=Disabled plays every packet on arrival: it is "
            "charged no jitter buffer delay and no discards\n");
  const CliResult sizes =
      runCli({"--rate", "call.pcap", "--sweep", "jitterbuff=40mS,60mS"}, directory.path());
  ASSERT_EQ(sizes.exitStatus, 0) << sizes.err;
  EXPECT_EQ(sizes.err, "");
}

// A rated stream carries the standard rating a run would compute from the
// same packets; the loss budget, which needs the path's stages, stays out.
TEST(Captures, ARatedStreamHasTheStandardRatingButNoLossBudget) {
  TemporaryDirectory directory;
  ASSERT_EQ(runCli(with(kCall, {"--pcap", "call.pcap"}), directory.path()).exitStatus, 0);
  const CliResult json = runCli({"--rate", "call.pcap", "--json"}, directory.path());
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  const auto lines = jsonLines(json.out);
  ASSERT_EQ(lines.size(), 3u);
  for (const nlohmann::json& line : lines) {
    const nlohmann::json& standard = line.at("standard");
    ASSERT_TRUE(standard.is_object()) << line.dump();
    EXPECT_TRUE(line.at("loss").is_null());
    EXPECT_NEAR(standard.at("taMs").get<double>(),
                line.at("delay").at("mouthToEarMs").at("mean").get<double>(), 1e-9);
    const double impaired = line.at("lost").get<double>() + line.at("discarded").get<double>();
    EXPECT_DOUBLE_EQ(standard.at("ppl").get<double>(),
                     100 * impaired / line.at("packets").get<double>());
  }

  const CliResult breakdown = runCli({"--rate", "call.pcap", "--breakdown"}, directory.path());
  ASSERT_EQ(breakdown.exitStatus, 0) << breakdown.err;
  EXPECT_NE(breakdown.out.find("\nStandard rating (ITU-T G.107) beside R-CQ, each the mean over 3 "
                               "runs\n"),
            std::string::npos);
  EXPECT_EQ(breakdown.out.find("Where the loss comes from"), std::string::npos);

  const CliResult summary = runCli({"--rate", "call.pcap", "--summary"}, directory.path());
  ASSERT_EQ(summary.exitStatus, 0) << summary.err;
  std::map<std::string, std::string> runsOf;
  for (const std::string& row : splitLines(summary.out)) {
    const auto cells = splitTabs(row);
    runsOf[cells.at(0)] = cells.at(2);
  }
  EXPECT_EQ(runsOf["RStandard"], "3");
  EXPECT_EQ(runsOf["MOSStandard"], "3");
  EXPECT_EQ(runsOf["BurstR"], "3");
  EXPECT_EQ(runsOf["LossCore"], "0");
}

// Every codec row travels through a written capture and back: its payload
// type on the wire, the row that rates its encoding when none is named, and
// the run's own rating when it is.
TEST(Captures, EveryCodecRowComesBackFromItsCapture) {
  for (const CodecRow& row : kCodecTable) {
    SCOPED_TRACE(std::string(row.text));
    const std::string codec = "codectype=" + std::string(row.text);
    TemporaryDirectory directory;
    const CliResult run =
        runCli({"--set", codec, "--runs", "1", "--seed", "5", "--log", "none", "--json", "--pcap",
                "call.pcap"},
               directory.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const CliResult named =
        runCli({"--rate", "call.pcap", "--set", codec, "--json"}, directory.path());
    ASSERT_EQ(named.exitStatus, 0) << named.err;
    const CliResult unnamed = runCli({"--rate", "call.pcap", "--json"}, directory.path());
    ASSERT_EQ(unnamed.exitStatus, 0) << unnamed.err;

    const nlohmann::json runLine = jsonLines(run.out).at(0);
    const nlohmann::json namedLine = jsonLines(named.out).at(0);
    const nlohmann::json unnamedLine = jsonLines(unnamed.out).at(0);
    EXPECT_EQ(namedLine.at("stream").at("payloadType").get<int>(), row.payloadType);
    EXPECT_EQ(namedLine.at("stream").at("codec").get<std::string>(), row.text);
    const CodecRow* rating = findCodecRating(row.encoding());
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(unnamedLine.at("stream").at("codec").get<std::string>(), rating->text);
    EXPECT_EQ(namedLine.at("capture").at("received").get<long long>(),
              runLine.at("played").get<long long>() + runLine.at("discarded").get<long long>());
    EXPECT_EQ(namedLine.at("rating").at("codecIe"), runLine.at("rating").at("codecIe"));
    EXPECT_EQ(namedLine.at("rating").at("rLq"), runLine.at("rating").at("rLq"));
  }
}

}  // namespace
}  // namespace linkwright::testing
