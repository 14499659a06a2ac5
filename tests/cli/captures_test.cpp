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

// Three runs with seed 5, so the runs and every capture derived from them repeat exactly, with the
// log off so only the tested output is written.
const std::vector<std::string> kCall{"--set", "CoreLossRate=2", "--set", "Jitter=15", "--runs",
                                     "3",     "--seed",         "5",     "--log",     "none"};

// Takes the base arguments by value and appends `more`, so the shared `kCall` and `sweep` vectors
// are never changed by a call.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Each line of standard output must be one complete JSON document; nlohmann::json::parse throws on
// any line that is not, which fails the test.
std::vector<nlohmann::json> jsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  for (const std::string& line : splitLines(out)) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The shell's `command -v` exits 0 only when tshark is on the PATH, and std::system returns that
// status.
bool tsharkInstalled() {
  return std::system("command -v tshark >/dev/null 2>&1") == 0;
}

// What tshark prints for a capture with these arguments.
std::string tshark(const fs::path& capture, const std::string& arguments) {
  // The path is single-quoted for the shell, and tshark's standard error is dropped, so callers
  // compare only what it prints on standard output.
  const std::string command = "tshark -r '" + capture.string() + "' " + arguments + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string text;
  char buffer[4096];
  // Reads until fread returns 0, so the whole output is collected however many 4096-byte chunks it
  // takes.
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
    // Keeps only data rows: a row needs at least 17 columns, because column 16 (max jitter) is
    // read later, and column 6 must start with "0x" (the SSRC). Header and separator lines fail
    // one of these checks.
    if (row.size() >= 17 && row[6].rfind("0x", 0) == 0) rows.push_back(row);
  }
  // SSRCs print at a fixed width, as "0x%08X", so string order is numeric order; sorting lines row
  // k up with run k+1.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[6] < b[6]; });
  return rows;
}

// Runs the same three calls once, then checks tshark, the runs' JSON and the --rate JSON against
// one another, stream by stream.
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
  // Three runs give three JSON lines from the runs, three rated streams, and three tshark stream
  // rows; the indexing below depends on all three counts.
  ASSERT_EQ(runLines.size(), 3u);
  ASSERT_EQ(ratedLines.size(), 3u);
  ASSERT_EQ(rows.size(), 3u);

  // Every packet's checksums are good, and one SIP call a run sets its stream up.
  EXPECT_EQ(tshark(directory.path() / "call.pcap",
                   "-o udp.check_checksum:TRUE -o ip.check_checksum:TRUE "
                   "-Y 'udp.checksum.status!=1 || ip.checksum.status!=1'"),
            "");
  // sip,stat counts messages by type. Three calls give 3 INVITEs and 3 BYEs, and 6 "200 OK"
  // replies: one answering each INVITE and one answering each BYE.
  const std::string sip = tshark(directory.path() / "call.pcap", "-q -z sip,stat");
  EXPECT_NE(sip.find("INVITE          :     3 Packets"), std::string::npos) << sip;
  EXPECT_NE(sip.find("BYE             :     3 Packets"), std::string::npos) << sip;
  EXPECT_NE(sip.find("SIP 200 OK              :     6 Packets"), std::string::npos) << sip;

  // Each run's losses from its first arrival to its last, by --packets.
  std::map<long long, std::vector<std::string>> fatesByRun;
  const auto lines = splitLines(readFile(directory.path() / "packets.csv"));
  // Starts at 1 to skip the CSV header; the first three comma-separated fields are run, packet
  // index and fate.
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
  // std::map iterates runs in ascending order, so entry k is run k+1, which matches runLines[k]
  // and rows[k].
  for (const auto& [run, fates] : fatesByRun) {
    const auto arrived = [](const std::string& fate) { return fate != "lost"; };
    const auto first = std::find_if(fates.begin(), fates.end(), arrived);
    // The reverse search's base() points one past the last arrived packet. For example, fates
    // lost, played, lost, played, lost give the range [1, 4), which counts one loss; the losses
    // before and after are left out.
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
    // Run k+1 is expected on SSRC 0x4C570001 plus k, so run 2 expects 0x4C570002. The 16-byte
    // buffer holds the 10 characters and the terminator.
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
    // Unlike tshark's count, the rated loss matches the run's total, which includes losses before
    // the first arrival and after the last.
    EXPECT_EQ(capture.at("lost").get<long long>(), run.at("lost").get<long long>());
    EXPECT_EQ(capture.at("rtcp").at("senderPackets").get<long long>(),
              run.at("packets").get<long long>());
    // tshark's max jitter column is compared within 0.0005 ms of the rating's maxJitterMs.
    EXPECT_NEAR(std::stod(row[16]), capture.at("maxJitterMs").get<double>(), 0.0005);
  }
}

// One row of the parameterised bad-capture test: how to lay the file out, and what --rate must
// print for it.
struct BadCapture {
  // Becomes the test-name suffix through the name generator, so gtest requires it to be non-empty,
  // alphanumeric or underscore, and unique within the suite.
  const char* name;
  // Lays the file out as `capture` in the directory.
  void (*make)(const fs::path& directory);
  bool printsRows;       // the packets before the fault are rated
  std::string errStart;  // standard error begins so
  std::string errEnd;    // and ends so
};

// Not a pcap or pcapng file at all, so the reader fails on the format.
void writeText(const fs::path& directory) {
  writeFile(directory / "capture", "hello\n");
}

// Writes a valid ten-packet Ethernet capture, then copies it with its last 30 bytes dropped, so
// the final record is incomplete and the reader stops after 9 packets. A file named "whole" is
// also left in the directory.
void writeCut(const fs::path& directory) {
  std::vector<FixtureFrame> frames;
  for (const FixturePacket& packet : steadyStream(10)) {
    frames.push_back({packet.arrivalNs, rtpFrame(packet, FixtureLink::kEthernet)});
  }
  writeFixtureCapture((directory / "whole").string(), FixtureLink::kEthernet, frames);
  const std::string bytes = readFile(directory / "whole");
  // substr needs the whole capture to be longer than 30 bytes, which ten frames of headers and
  // payload are.
  writeFile(directory / "capture", bytes.substr(0, bytes.size() - 30));
}

// Writes 1234 UDP frames from port 53 to port 5353, one microsecond apart, with none of them RTP;
// the expected message prints the count with a separator as "1,234".
void writeNoRtp(const fs::path& directory) {
  std::vector<FixtureFrame> frames;
  for (int i = 0; i < 1234; ++i) {
    // The cast wraps modulo 256 once i passes 255, so the second payload byte repeats; only the
    // frame count matters here.
    const auto n = static_cast<std::uint8_t>(i);
    frames.push_back({std::int64_t{i} * 1000, udpFrame(53, 5353, {0x12, n, 1, 0, 0, 1})});
  }
  writeFixtureCapture((directory / "capture").string(), FixtureLink::kEthernet, frames);
}

// Frames 20 to 29 (the 21st packet onward) get sequence numbers starting at 40020 and a new
// timestamp base, so the note reports a restart at "its packet 21 (40020 …)".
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

// Empty fixture: TEST_P needs a class derived from TestWithParam to supply GetParam().
class BadCaptureCase : public ::testing::TestWithParam<BadCapture> {};

TEST_P(BadCaptureCase, SaysWhatIsWrongWithStatusOne) {
  const BadCapture& c = GetParam();
  TemporaryDirectory directory;
  c.make(directory.path());
  const CliResult result = runCli({"--rate", "capture"}, directory.path());
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  // rfind with position 0 can only match at the start, so a result of 0 means standard error
  // begins with errStart.
  EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << result.err;
  // Asserting first keeps the substr below in range when standard error is shorter than the
  // expected ending.
  ASSERT_GE(result.err.size(), c.errEnd.size());
  EXPECT_EQ(result.err.substr(result.err.size() - c.errEnd.size()), c.errEnd) << result.err;
  // Exactly one newline: each fault is reported on a single line. For NoRtpStream the whole
  // message is in errStart, and errEnd "\n" only confirms the ending.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  // The truncated capture still rates its 9 packets, giving a header line and one stream row; the
  // other faults print nothing on standard output.
  if (c.printsRows) {
    const auto lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[0].rfind("Stream\tCodec\tJitterLevel", 0), 0u);
  } else {
    EXPECT_EQ(result.out, "");
  }
}

// The name generator makes the test names end in the row's name, such as
// Rate/BadCaptureCase.SaysWhatIsWrongWithStatusOne/Truncated.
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
  // The restart note goes to standard error, yet the status is 0: the note does not make the
  // rating fail.
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err,
            "linkwright-cli: stream 192.0.2.1:7000 > 198.51.100.2:7002 SSRC 0x11223344 PT 0: the "
            "sequence restarts at its packet 21 (40020 after 119); a new segment starts there\n");
  const auto lines = splitLines(result.out);
  // A header and a single row: the two segments are still rated as one stream.
  ASSERT_EQ(lines.size(), 2u) << result.out;
  EXPECT_EQ(lines[0].rfind("Stream\tCodec\tJitterLevel", 0), 0u);
}

// The codec setting makes the run stop with status 1, and the directory must then be empty:
// neither call.pcap nor any temporary file beside it.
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
  // Skips with the helper's reason when it cannot produce a directory the CLI is unable to write
  // to.
  if (!locked.path()) GTEST_SKIP() << locked.whyNot();
  const std::string target = (*locked.path() / "call.pcap").string();
  // The file error is reported before any run starts, so nothing is printed on standard output.
  const CliResult result = runCli({"--pcap", target, "--log", "none"}, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "linkwright-cli: file error: cannot write \"" + target + "\": Permission denied\n");
}

// Usage errors exit with status 2, unlike run and file errors, which exit with 1. Only the first
// line of standard error is compared, so later lines are free.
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
  // Every pair runs in the same directory; none of them should get far enough to write anything.
  for (const auto& [args, reason] : cases) {
    SCOPED_TRACE(reason);
    const CliResult result = runCli(args, directory.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(splitLines(result.err).at(0), "linkwright-cli: " + reason);
  }
}

// A capture's sweep is a study whose runs are the capture's streams: its
// rows are a run sweep's, the note about "Disabled" goes once to standard
// error, and a sweep without "Disabled" says nothing there.
TEST(Captures, ASweepIsAStudyWhoseRunsAreTheStreams) {
  TemporaryDirectory directory;
  // Makes the three-stream capture that the sweep then rates.
  ASSERT_EQ(runCli(with(kCall, {"--pcap", "call.pcap"}), directory.path()).exitStatus, 0);
  const CliResult result =
      runCli({"--rate", "call.pcap", "--sweep", "jitterbuff=*", "--figures", "DiscardRate"},
             directory.path());
  // jitterbuff=* expands to the seven sizes listed in the rows, from Disabled to 200mS. The runs
  // column is the stream count, 3, and the stopped column is empty.
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // Without a buffer nothing is discarded; at 40 ms one stream in three
  // discards a packet.
  EXPECT_EQ(result.out,
            "point\tjitterbuff\truns\tstopped\tDiscardRate_mean\tDiscardRate_sd\t"
            "DiscardRate_ci95_low\tDiscardRate_ci95_high\n"
            "0\tDisabled\t3\t\t0\t0\t0\t0\n"
            "1\t20mS\t3\t\t0.4379562043795621\t0.0842847108306023\t0.22858137566909983\t"
            "0.6473310330900244\n"
            "2\t40mS\t3\t\t0.04866180048661801\t0.04866180048661801\t-0.07222081323089921\t"
            "0.1695444142041352\n"
            "3\t60mS\t3\t\t0\t0\t0\t0\n"
            "4\t80mS\t3\t\t0\t0\t0\t0\n"
            "5\t100mS\t3\t\t0\t0\t0\t0\n"
            "6\t200mS\t3\t\t0\t0\t0\t0\n");
  // The Disabled note appears exactly once, even though the sweep rates three streams at that
  // point.
  EXPECT_EQ(result.err,
            "linkwright-cli: note: jitterbuff=Disabled plays every packet on arrival: it is "
            "charged no jitter buffer delay and no discards\n");
  // Without Disabled among the values, standard error stays empty.
  const CliResult sizes =
      runCli({"--rate", "call.pcap", "--sweep", "jitterbuff=40mS,60mS"}, directory.path());
  ASSERT_EQ(sizes.exitStatus, 0) << sizes.err;
  EXPECT_EQ(sizes.err, "");
  // --best says it in its own lines, here on standard error, once.
  const CliResult best = runCli(
      {"--rate", "call.pcap", "--sweep", "jitterbuff=*", "--format", "csv", "--best", "MOSCQvalue"},
      directory.path());
  ASSERT_EQ(best.exitStatus, 0) << best.err;
  const auto said = splitLines(best.err);
  // Counts the note lines over all of --best's standard error; 1 means the note is not repeated
  // there.
  EXPECT_EQ(std::count_if(said.begin(), said.end(),
                          [](const std::string& line) {
                            return line.find("jitterbuff=Disabled plays every packet") !=
                                   std::string::npos;
                          }),
            1);
}

// Each point's row holds every digit of the mean over the streams, each
// stream rated as --rate rates it at that buffer: 40 and 60 ms, whose MOS
// both print 4.2 in a stream's table line, are told apart.
TEST(Captures, ASweepsRowsKeepEveryDigitOfTheStreamsMean) {
  TemporaryDirectory directory;
  ASSERT_EQ(runCli(with(kCall, {"--pcap", "call.pcap"}), directory.path()).exitStatus, 0);
  // The same two buffers, in CSV so the full-precision cells can be split on commas.
  const CliResult csv = runCli({"--rate", "call.pcap", "--sweep", "jitterbuff=40mS,60mS",
                                "--figures", "RCQvalue,MOSCQvalue", "--format", "csv"},
                               directory.path());
  ASSERT_EQ(csv.exitStatus, 0) << csv.err;
  const auto rows = splitLines(csv.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0],
            "point,jitterbuff,runs,stopped,RCQvalue_mean,RCQvalue_sd,RCQvalue_ci95_low,"
            "RCQvalue_ci95_high,MOSCQvalue_mean,MOSCQvalue_sd,MOSCQvalue_ci95_low,"
            "MOSCQvalue_ci95_high");
  std::vector<std::string> means;
  for (std::size_t point = 0; point < 2; ++point) {
    const std::string buffer = point == 0 ? "40mS" : "60mS";
    SCOPED_TRACE(buffer);
    std::vector<std::string> cells;
    std::stringstream row(rows[point + 1]);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    // Twelve cells: point, jitterbuff, runs and stopped, then mean, sd, ci95_low and ci95_high for
    // each of the two figures.
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[1], buffer);
    EXPECT_EQ(cells[2], "3");
    // Rates each stream on its own at this buffer size; the sweep's mean must equal the mean of
    // these three ratings.
    const CliResult json = runCli(
        {"--rate", "call.pcap", "--set", "jitterbuff=" + buffer, "--json"}, directory.path());
    ASSERT_EQ(json.exitStatus, 0) << json.err;
    double rSum = 0;
    double mosSum = 0;
    for (const nlohmann::json& stream : jsonLines(json.out)) {
      rSum += stream.at("figures").at("rCq").get<double>();
      mosSum += stream.at("figures").at("mosCq").get<double>();
    }
    // MOS is near 4 while R is in the tens, so MOS gets the tighter tolerance.
    EXPECT_NEAR(std::stod(cells[4]), rSum / 3, 1e-9);
    EXPECT_NEAR(std::stod(cells[8]), mosSum / 3, 1e-12);
    means.push_back(cells[8]);
  }
  // Compares the printed strings. Both means would show as 4.2 at one decimal, so a difference
  // proves the digits are kept.
  EXPECT_NE(means[0], means[1]);
}

// The study's own options at work on a capture: --best after the rows,
// --plot drawn (and read by xmllint), --manifest naming the capture, the
// same bytes on any number of jobs.
TEST(Captures, ASweepTakesTheStudysBestPlotManifestAndJobs) {
  TemporaryDirectory directory;
  ASSERT_EQ(runCli(with(kCall, {"--pcap", "call.pcap"}), directory.path()).exitStatus, 0);
  const std::vector<std::string> sweep{
      "--rate", "call.pcap", "--sweep", "jitterbuff=20mS,40mS,60mS", "--figures", "MOSCQvalue"};
  // Adds --best to the three-buffer sweep; the expected text follows the rows after a blank line.
  const CliResult best = runCli(with(sweep, {"--best", "MOSCQvalue"}), directory.path());
  ASSERT_EQ(best.exitStatus, 0) << best.err;
  // Each stream pairs with itself at every buffer size.
  EXPECT_EQ(best.out,
            "point\tjitterbuff\truns\tstopped\tMOSCQvalue_mean\tMOSCQvalue_sd\t"
            "MOSCQvalue_ci95_low\tMOSCQvalue_ci95_high\n"
            "0\t20mS\t3\t\t4.082796651904198\t0.02057586626828476\t4.031683366552245\t"
            "4.133909937256152\n"
            "1\t40mS\t3\t\t4.10819674460242\t0.01730153483514804\t4.065217349444764\t"
            "4.151176139760076\n"
            "2\t60mS\t3\t\t4.11134947914099\t0.014439540602786715\t4.075479671787169\t"
            "4.147219286494811\n"
            "\n"
            "best MOSCQvalue (higher is better): point 2 (jitterbuff=60mS), mean 4.11\n"
            "point 0 (jitterbuff=20mS): significantly worse: difference -0.03, 95 % interval "
            "-0.04 to -0.01 over 3 paired runs\n"
            "point 1 (jitterbuff=40mS): not significantly worse: difference 0.00, 95 % interval "
            "-0.01 to 0.00 over 3 paired runs\n"
            "not significantly worse than the best (paired t, 95 %): point 1 (jitterbuff=40mS)\n");

  // --plot and --manifest on the same sweep write buffers.svg and buffers.json.
  const CliResult drawn = runCli(
      with(sweep, {"--plot", "buffers.svg", "--manifest", "buffers.json"}), directory.path());
  ASSERT_EQ(drawn.exitStatus, 0) << drawn.err;
  const std::string svg = readFile(directory.path() / "buffers.svg");
  EXPECT_NE(svg.find(">MOS-CQ against jitter buffer; capture call.pcap</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Means of its 3 streams a point; bars: 95 % confidence intervals (Student "
                     "t)</text>"),
            std::string::npos);
  const nlohmann::json manifest =
      nlohmann::json::parse(readFile(directory.path() / "buffers.json"));
  EXPECT_EQ(manifest.at("study"), "sweep");
  EXPECT_EQ(manifest.at("capture").at("file"), "call.pcap");
  // The manifest's capture size must equal call.pcap's size on disk.
  EXPECT_EQ(manifest.at("capture").at("bytes").get<std::uintmax_t>(),
            fs::file_size(directory.path() / "call.pcap"));
  EXPECT_EQ(manifest.at("capture").at("digest").get<std::string>().rfind("fnv1a64:", 0), 0u);
  EXPECT_EQ(manifest.at("runs"), 3);
  // A capture sweep draws no runs, so the manifest carries no seed.
  EXPECT_TRUE(manifest.at("seed").is_null());
  EXPECT_EQ(manifest.at("axes"), nlohmann::json::parse(R"([{"setting": "jitterbuff",
      "values": ["20mS", "40mS", "60mS"]}])"));

  // Another capture is another study: its manifest's capture differs.
  ASSERT_EQ(runCli(with(kCall, {"--pcap", "other.pcap", "--set", "Jitter=16"}), directory.path())
                .exitStatus,
            0);
  // The other capture is written with Jitter=16. In jsonl the manifest is the first line, so its
  // capture entry is read from there.
  const CliResult other = runCli({"--rate", "other.pcap", "--sweep", "jitterbuff=20mS,40mS,60mS",
                                  "--figures", "MOSCQvalue", "--format", "jsonl"},
                                 directory.path());
  ASSERT_EQ(other.exitStatus, 0) << other.err;
  const nlohmann::json otherCapture =
      nlohmann::json::parse(splitLines(other.out).at(0)).at("manifest").at("capture");
  EXPECT_EQ(otherCapture.at("file"), "other.pcap");
  // The different capture gives a different digest, so the two studies' manifests can be told
  // apart.
  EXPECT_NE(otherCapture.at("digest"), manifest.at("capture").at("digest"));

  for (const char* format : {"csv", "jsonl", "table"}) {
    SCOPED_TRACE(format);
    // Seven jitterbuff values times two codec types give 14 points, each rated on one job and on
    // two.
    const auto jobs = [&](const char* count) {
      return runCli({"--rate", "call.pcap", "--sweep", "jitterbuff=*", "--sweep",
                     "codectype=G.711PLC,G.729A", "--format", format, "--jobs", count},
                    directory.path());
    };
    const CliResult one = jobs("1");
    const CliResult two = jobs("2");
    ASSERT_EQ(one.exitStatus, 0) << one.err;
    EXPECT_EQ(two.exitStatus, 0);
    // One line of header (or manifest) plus 14 point rows.
    EXPECT_EQ(splitLines(one.out).size(), 1u + 14u);  // the header or manifest, and the rows
    // JSON lines start with the manifest, whose command line names the jobs.
    const auto rest = [](const std::string& out, const char* f) {
      // For jsonl the first line is dropped, since the manifest records the job count; everything
      // after the first newline must match byte for byte.
      return std::string(f) == "jsonl" ? out.substr(out.find('\n') + 1) : out;
    };
    EXPECT_EQ(rest(two.out, format), rest(one.out, format));
  }
}

// What a capture's sweep cannot apply is refused by name before anything
// is read: a capture's streams are not drawn runs, and its sweep is not
// split into shards to merge.
TEST(Captures, ASweepRefusesWhatCannotApplyToACapture) {
  TemporaryDirectory directory;
  ASSERT_EQ(runCli(with(kCall, {"--pcap", "call.pcap"}), directory.path()).exitStatus, 0);
  // Shared tail of the first seven refusals, all of which name an option that only applies to
  // drawn runs.
  const std::string study = ": its points rate the capture's streams and run nothing";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--runs", "2"}, "--sweep over a capture excludes --runs" + study},
      {{"--seed", "1"}, "--sweep over a capture excludes --seed" + study},
      {{"--shard", "0/2"}, "--sweep over a capture excludes --shard" + study},
      {{"--precision", "MOSCQvalue=0.05"}, "--sweep over a capture excludes --precision" + study},
      {{"--log-dir", "."}, "--sweep over a capture excludes --log-dir" + study},
      {{"--duration", "10"}, "--sweep over a capture excludes --duration" + study},
      {{"--plot-width", "5000"}, "--sweep over a capture excludes --plot-width" + study},
      {{"--log", "run.dat"}, "--rate excludes --log"},
      {{"--summary"},
       "--json and --summary print single runs; a study prints its rows with --format"},
      {{"--compare", "codectype=G.711PLC,G.729A"},
       "a capture takes --sweep, not --compare or --find"},
  };
  // Each refusal is added to a valid two-buffer capture sweep, so the listed option alone causes
  // status 2.
  for (const auto& [extra, reason] : cases) {
    SCOPED_TRACE(reason);
    const CliResult result = runCli(
        with({"--rate", "call.pcap", "--sweep", "jitterbuff=40mS,60mS"}, extra), directory.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(splitLines(result.err).at(0), "linkwright-cli: " + reason);
  }
  // --log run.dat is refused before anything is written, so no log file appears.
  EXPECT_FALSE(fs::exists(directory.path() / "run.dat"));
}

// A rated stream carries the standard rating a run would compute from the
// same packets; the loss budget, which needs the path's stages, stays out.
TEST(Captures, ARatedStreamHasTheStandardRatingButNoLossBudget) {
  TemporaryDirectory directory;
  ASSERT_EQ(runCli(with(kCall, {"--pcap", "call.pcap"}), directory.path()).exitStatus, 0);
  // The rating of each of the three streams comes back as one JSON line.
  const CliResult json = runCli({"--rate", "call.pcap", "--json"}, directory.path());
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  const auto lines = jsonLines(json.out);
  ASSERT_EQ(lines.size(), 3u);
  for (const nlohmann::json& line : lines) {
    const nlohmann::json& standard = line.at("standard");
    ASSERT_TRUE(standard.is_object()) << line.dump();
    // The loss budget needs the path's stages, which a capture lacks, so "loss" is null while
    // "standard" is an object.
    EXPECT_TRUE(line.at("loss").is_null());
    EXPECT_NEAR(standard.at("taMs").get<double>(),
                line.at("delay").at("mouthToEarMs").at("mean").get<double>(), 1e-9);
    // Lost and discarded packets both count as impaired; for example, 20 lost and 5 discarded out
    // of 2055 give ppl = 2500/2055 ≈ 1.217 %.
    const double impaired = line.at("lost").get<double>() + line.at("discarded").get<double>();
    EXPECT_DOUBLE_EQ(standard.at("ppl").get<double>(),
                     100 * impaired / line.at("packets").get<double>());
  }

  // The table's last columns: what the sender's reports said.
  const CliResult table = runCli({"--rate", "call.pcap"}, directory.path());
  ASSERT_EQ(table.exitStatus, 0) << table.err;
  const auto rows = splitLines(table.out);
  // A header and one row for each of the three streams.
  ASSERT_EQ(rows.size(), 4u);
  const auto header = splitTabs(rows[0]);
  // find returns end() when the column is absent, which makes the index equal header.size(); the
  // assertion below rejects that.
  const auto column = std::find(header.begin(), header.end(), "RtcpSenderPackets") - header.begin();
  ASSERT_LT(static_cast<std::size_t>(column), header.size());
  for (std::size_t k = 1; k < rows.size(); ++k) {
    // Every stream's sender reports give the same count, 2055, for the packets sent.
    EXPECT_EQ(splitTabs(rows[k]).at(static_cast<std::size_t>(column)), "2055");
  }

  const CliResult breakdown = runCli({"--rate", "call.pcap", "--breakdown"}, directory.path());
  ASSERT_EQ(breakdown.exitStatus, 0) << breakdown.err;
  EXPECT_NE(breakdown.out.find("\nStandard rating (ITU-T G.107) beside R-CQ, each the mean over 3 "
                               "runs\n"),
            std::string::npos);
  // The breakdown has the standard-rating section but no loss section, matching the null "loss" in
  // the JSON.
  EXPECT_EQ(breakdown.out.find("Where the loss comes from"), std::string::npos);

  const CliResult summary = runCli({"--rate", "call.pcap", "--summary"}, directory.path());
  ASSERT_EQ(summary.exitStatus, 0) << summary.err;
  std::map<std::string, std::string> runsOf;
  std::map<std::string, std::string> meanOf;
  // A summary row holds the figure's name in cell 0, the number of streams with a value in cell 2,
  // and the mean in cell 3.
  for (const std::string& row : splitLines(summary.out)) {
    const auto cells = splitTabs(row);
    runsOf[cells.at(0)] = cells.at(2);
    meanOf[cells.at(0)] = cells.at(3);
  }
  // The capture's own figures follow the run's, over every stream.
  EXPECT_EQ(runsOf["Expected"], "3");
  EXPECT_EQ(meanOf["Expected"], "2055.000");
  EXPECT_EQ(meanOf["RtcpSenderPackets"], "2055.000");
  EXPECT_EQ(runsOf["LostBefore"], "3");
  EXPECT_EQ(runsOf["LostAfter"], "3");
  // No stream has a receiver report, so no stream contributes a fraction lost.
  EXPECT_EQ(runsOf["RtcpFractionLost"], "0");  // no receiver report
  EXPECT_EQ(runsOf["RStandard"], "3");
  EXPECT_EQ(runsOf["MOSStandard"], "3");
  EXPECT_EQ(runsOf["BurstR"], "3");
  // With no path stages, no stream contributes to the core loss figure.
  EXPECT_EQ(runsOf["LossCore"], "0");
}

// Every codec row travels through a written capture and back: its payload
// type on the wire, the row that rates its encoding when none is named, and
// the run's own rating when it is.
TEST(Captures, EveryCodecRowComesBackFromItsCapture) {
  // Runs a single seeded run for every row of the codec table, then rates its capture twice: with
  // the codec named and without it.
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
    // With no codec named, the rating uses the row that findCodecRating returns for this row's
    // encoding, and the unnamed rating must report that row's text.
    const CodecRow* rating = findCodecRating(row.encoding());
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(unnamedLine.at("stream").at("codec").get<std::string>(), rating->text);
    // Only the named rating is compared with the run, as its codec is the run's own; its received
    // count is the run's played plus discarded.
    EXPECT_EQ(namedLine.at("capture").at("received").get<long long>(),
              runLine.at("played").get<long long>() + runLine.at("discarded").get<long long>());
    // The codec impairment and the R-LQ value equal the run's own, so rating the capture
    // reproduces the run's rating for that codec.
    EXPECT_EQ(namedLine.at("rating").at("codecIe"), runLine.at("rating").at("codecIe"));
    EXPECT_EQ(namedLine.at("rating").at("rLq"), runLine.at("rating").at("rLq"));
  }
}

}  // namespace
}  // namespace linkwright::testing
