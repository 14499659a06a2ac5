/*
 * Tests CaptureFileWriter by feeding it PacketOutcome records run by run, committing, and reading
 * the file back with readCapture. Each run becomes one call with its own RTP stream, session
 * descriptions and RTCP sender reports, timed from kStartSeconds, so expected timestamps and
 * arrival times can be computed exactly. Further cases check that payload size follows the packet
 * interval and that identical runs give identical bytes. Others check that sender reports reveal
 * losses at either edge of a run, that nothing is left without commit, that an untimeable delay is
 * refused, and that rateCaptureFile rates every stream of a written file.
 */
#include "capture/capture_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "capture/capture_reader.h"
#include "engine/run_error.h"
#include "report/capture_file_rating.h"
#include "run/capture_rating.h"
#include "support/recording_packet_observer.h"

namespace linkwright {
namespace {

namespace fs = std::filesystem;

// Reads a whole file as raw bytes so two captures can be compared exactly.
std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two runs of five packets, the third of the first lost, delays of 40 ms
// and more; the second run's second packet overtakes nothing.
void writeTwoRuns(const fs::path& path, int codecId, double intervalMs = 20) {
  // findCodec's result is dereferenced unchecked, so the codec ids passed here must be known.
  CaptureFileWriter writer(path.string(), *findCodec(codecId));
  RunParameters parameters;
  parameters.packetInterval = Milliseconds(intervalMs);
  for (int run = 1; run <= 2; ++run) {
    // setRun numbers the call; the second run shows up with source port 16386 and an SSRC ending
    // in 2.
    writer.setRun(run);
    writer.runStarts(parameters);
    for (int index = 1; index <= 5; ++index) {
      PacketOutcome packet{.index = index};
      if (run == 1 && index == 3) {
        packet.fate = PacketFate::kLost;
      } else {
        // Delay grows by 0.25 ms per packet and doubles in run 2. Run 1's packet 1 arrives 40.25
        // ms after sending and run 2's packet 1 after 40.5 ms, so with 20 ms spacing no packet
        // passes another.
        packet.networkDelay = 40 + 0.25 * index * run;
      }
      writer.observe(packet, 0);
    }
  }
  writer.commit();
}

TEST(CaptureFileWriter, WritesOneCallARunWithTheCodecsPayload) {
  const fs::path path = fs::path(::testing::TempDir()) / "writer-g729.pcap";
  writeTwoRuns(path, 7291);

  const CaptureContents contents = readCapture(path.string());
  // Each call's SIP and RTCP, and nothing else, beside its RTP.
  EXPECT_EQ(contents.packets, 2 * (6 + 1) + 9);
  ASSERT_EQ(contents.streams.size(), 2u);
  EXPECT_EQ(contents.streams[0].id,
            (CaptureStreamId{"192.0.2.10", 16384, "198.51.100.20", 5004, 0x4C570001, 18}));
  EXPECT_EQ(contents.streams[1].id.sourcePort, 16386);
  EXPECT_EQ(contents.streams[1].id.ssrc, 0x4C570002u);
  const std::vector<CaptureArrival>& first = contents.streams[0].arrivals;
  ASSERT_EQ(first.size(), 4u);
  const std::int64_t start = CaptureFileWriter::kStartSeconds * 1'000'000'000;
  // Packet 1 is sent at the start and arrives 40 + 0.25 × 1 × 1 = 40.25 ms later.
  EXPECT_EQ(first[0].arrivalNs, start + 40'250'000);
  EXPECT_EQ(first[0].sequence, 65000u);
  EXPECT_EQ(first[2].sequence, 65003u);  // packet 4: 3 was lost
  // At 8000 Hz a 20 ms packet spans 160 timestamp ticks; packet 1 has timestamp 0, so packet 4
  // carries 3 × 160.
  EXPECT_EQ(first[2].rtpTimestamp, 3u * 160);
  // Packet 4 is sent 3 × 20 = 60 ms in and is delayed by 40 + 0.25 × 4 = 41 ms.
  EXPECT_EQ(first[2].arrivalNs, start + 60'000'000 + 41'000'000);
  // The second run starts on the second boundary after the first's hang-up.
  EXPECT_EQ(contents.streams[1].arrivals[0].arrivalNs, start + 2'000'000'000 + 40'500'000);

  // Both ends' session descriptions name the codec row's payload.
  const std::vector<SdpMedia> expected{
      {"audio", "192.0.2.10", 16384, {18}, {{18, "G729", 8000}}, 20},
      {"audio", "198.51.100.20", 5004, {18}, {{18, "G729", 8000}}, 20},
      {"audio", "192.0.2.10", 16386, {18}, {{18, "G729", 8000}}, 20}};
  // Each entry's final 20 is the ptime, equal to the run's 20 ms packet interval.
  EXPECT_EQ(contents.sdp, expected);
  // Each run's sender report goes with its BYE: 5 packets of 20 bytes sent.
  for (const CaptureStream& stream : contents.streams) {
    ASSERT_EQ(stream.rtcp.senderReports.size(), 1u);
    const RtcpSenderReport& report = stream.rtcp.senderReports[0];
    EXPECT_EQ(report.packetCount, 5u);
    // A 20 ms packet of codec 7291 carries 20 bytes, so five sent packets, the lost one included,
    // make 100 octets.
    EXPECT_EQ(report.octetCount, 100u);
    EXPECT_EQ(report.rtpTimestamp, 4u * 160);  // the last packet's
    EXPECT_TRUE(report.bye);
    EXPECT_TRUE(stream.rtcp.bye);
  }
}

// A packet carries the run's interval of voice: its payload, timestamps,
// send times, ptime and the sender's octet count follow it.
TEST(CaptureFileWriter, PayloadFollowsThePacketInterval) {
  struct Case {
    int codecId;
    double intervalMs;
    std::uint32_t payloadBytes;
  };
  // Payload grows by 8 bytes per millisecond for codec 7111 and by 1 byte per millisecond for
  // codec 7291: 10 ms gives 80, 30 ms gives 240, 40 ms gives 40 and 60 ms gives 60.
  const Case cases[] = {{7111, 10, 80}, {7111, 30, 240}, {7291, 40, 40}, {7291, 60, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codecId) + " at " + std::to_string(c.intervalMs) + " ms");
    const fs::path path = fs::path(::testing::TempDir()) / "writer-interval.pcap";
    writeTwoRuns(path, c.codecId, c.intervalMs);
    const CaptureContents contents = readCapture(path.string());
    ASSERT_EQ(contents.streams.size(), 2u);
    const std::vector<CaptureArrival>& first = contents.streams[0].arrivals;
    ASSERT_EQ(first.size(), 4u);
    // Ticks per packet at 8000 Hz, 8 per millisecond; 30 ms gives 240.
    const auto ticks = static_cast<std::uint32_t>(c.intervalMs * 8);
    EXPECT_EQ(first[2].rtpTimestamp, 3u * ticks);
    const std::int64_t start = CaptureFileWriter::kStartSeconds * 1'000'000'000;
    // Packet 4 is sent after three intervals and still has the fixed 41 ms delay from
    // writeTwoRuns.
    EXPECT_EQ(first[2].arrivalNs,
              start + std::int64_t{3} * static_cast<std::int64_t>(c.intervalMs * 1e6) + 41'000'000);
    ASSERT_FALSE(contents.sdp.empty());
    EXPECT_EQ(contents.sdp[0].ptimeMs, c.intervalMs);
    const RtcpSenderReport& report = contents.streams[0].rtcp.senderReports.at(0);
    // The count covers five packets per run, including the lost one: at 30 ms that is 5 × 240 =
    // 1200 octets.
    EXPECT_EQ(report.octetCount, 5 * c.payloadBytes);
    EXPECT_EQ(report.rtpTimestamp, 4u * ticks);
  }
}

TEST(CaptureFileWriter, GivesTheSameBytesForTheSameRuns) {
  const fs::path a = fs::path(::testing::TempDir()) / "writer-a.pcap";
  const fs::path b = fs::path(::testing::TempDir()) / "writer-b.pcap";
  // Identical inputs must produce identical files, so nothing outside the runs, such as the
  // current time, may affect the output.
  writeTwoRuns(a, 7111);
  writeTwoRuns(b, 7111);
  EXPECT_EQ(bytesOf(a), bytesOf(b));
  // A lower bound on size: a 24-byte pcap file header, plus, for each of the 9 RTP packets, a
  // 16-byte record header, 54 bytes of Ethernet, IPv4, UDP and RTP headers, and a 160-byte
  // payload.
  EXPECT_GT(fs::file_size(a), 24u + 9 * (16 + 54 + 160));
}

// A run of 300 packets (6 s) whose first 15 and last 10 are lost: the
// sender's reports at 5 s and with its BYE give both edges back.
TEST(CaptureFileWriter, SenderReportsCountWhatTheCaptureCannotShow) {
  const fs::path path = fs::path(::testing::TempDir()) / "writer-edges.pcap";
  {
    CaptureFileWriter writer(path.string(), *findCodec(7111));
    RunParameters parameters;
    parameters.packetInterval = Milliseconds{20};
    parameters.fixedDelay = 30;
    writer.runStarts(parameters);
    for (int index = 1; index <= 300; ++index) {
      PacketOutcome packet{.index = index};
      // Packets 1 to 15 and 291 to 300 are lost: 15 at the start and 10 at the end, leaving 275
      // received.
      if (index <= 15 || index > 290) {
        packet.fate = PacketFate::kLost;
      } else {
        packet.networkDelay = 30 + (index % 7) * 9.5;  // overtaking now and then
      }
      writer.observe(packet, 0);
    }
    writer.commit();
  }
  CaptureContents contents = readCapture(path.string());
  ASSERT_EQ(contents.streams.size(), 1u);
  const std::vector<RtcpSenderReport>& reports = contents.streams[0].rtcp.senderReports;
  ASSERT_EQ(reports.size(), 2u);
  // At 5 s the sender had sent up to its timestamp 40,000: packets 1 to 251.
  EXPECT_EQ(reports[0].packetCount, 251u);
  // At 8 ticks per millisecond, 40,000 ticks is 5 s. Packet 251 is sent at 250 × 20 ms = 5000 ms
  // with exactly that timestamp, so it is counted.
  EXPECT_EQ(reports[0].rtpTimestamp, 40'000u);
  EXPECT_FALSE(reports[0].bye);
  // The final report counts all 300 packets, including the 10 lost at the end that the capture
  // never shows.
  EXPECT_EQ(reports[1].packetCount, 300u);
  EXPECT_TRUE(reports[1].bye);

  // Arrivals alone run only from packet 16 to packet 290, so the 15 and 10 edge losses expected
  // here can only come from the reports' counts.
  const PreparedCaptureStream prepared = prepareCaptureStream(std::move(contents.streams[0]));
  EXPECT_EQ(prepared.figures.lostBefore, 15);
  EXPECT_EQ(prepared.figures.lostAfter, 10);
  EXPECT_EQ(prepared.figures.received, 275);
  EXPECT_EQ(prepared.figures.lost, 25);
}

TEST(CaptureFileWriter, LeavesNothingWithoutCommit) {
  const fs::path directory = fs::path(::testing::TempDir()) / "writer-abandoned";
  fs::remove_all(directory);
  fs::create_directories(directory);
  {
    CaptureFileWriter writer((directory / "call.pcap").string(), *findCodec(7111));
    writer.runStarts(RunParameters{});
    // The writer is destroyed at the block's end without commit, and the directory must then be
    // empty.
    writer.observe(PacketOutcome{.index = 1, .networkDelay = 40}, 0);
  }
  EXPECT_TRUE(fs::is_empty(directory));
}

TEST(CaptureFileWriter, RefusesADelayNoCaptureCanTime) {
  const fs::path directory = fs::path(::testing::TempDir()) / "writer-far";
  fs::remove_all(directory);
  fs::create_directories(directory);
  CaptureFileWriter writer((directory / "call.pcap").string(), *findCodec(7111));
  writer.runStarts(RunParameters{});
  try {
    // A delay of 1e300 ms puts the arrival beyond pcap's 32-bit seconds field, so observe throws a
    // file-kind RunError and no file is left.
    writer.observe(PacketOutcome{.index = 1, .networkDelay = 1e300}, 0);
    FAIL() << "took a packet arriving after 2106";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), RunErrorKind::kFileError);
    EXPECT_NE(std::string(error.what()).find("beyond what a capture can time"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_empty(directory));
}

TEST(CaptureFileRating, RatesEveryStreamOfAFileInOneCall) {
  const fs::path path = fs::path(::testing::TempDir()) / "rating-two-runs.pcap";
  writeTwoRuns(path, 7111);
  testing::RecordingPacketObserver observer;
  DelayBudgetRecorder recorder;
  const CaptureFileRating rating = rateCaptureFile(path.string(), {}, {}, &observer, &recorder);
  ASSERT_EQ(rating.streams.size(), 2u);
  EXPECT_TRUE(rating.notes.empty());
  // The name shows PT 0 because codec 7111 writes payload type 0, where codec 7291 writes 18.
  EXPECT_EQ(captureStreamName(rating.streams[0].id),
            "192.0.2.10:16384 > 198.51.100.20:5004 SSRC 0x4c570001 PT 0");
  EXPECT_EQ(rating.streams[0].codecName, "G.711PLC");
  // The single loss is packet 3 of the first run; the observer still sees all ten packets of the
  // two runs.
  EXPECT_EQ(rating.streams[0].capture.lost, 1);
  EXPECT_EQ(rating.streams[0].summary.packets, 5);
  EXPECT_EQ(observer.runs.size(), 2u);
  EXPECT_EQ(observer.packets.size(), 10u);
  ASSERT_TRUE(rating.streams[1].summary.delay);
  // The second run lost nothing, so all 5 of its packets were played.
  EXPECT_EQ(rating.streams[1].summary.delay->playedPackets, 5);
}

}  // namespace
}  // namespace linkwright
