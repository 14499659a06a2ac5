/*
 * Rates a small synthetic stream and checks the exact text the report writes for it: the table
 * header and row, and the start of the JSON line. tenPackets builds the stream and rates it.
 * fillResultFields must fill the FieldTexts before captureTableLine or captureJsonLine reads them.
 */
#include "report/capture_rating_format.h"

#include <gtest/gtest.h>

#include "output/result_texts.h"

namespace linkwright {
namespace {

// Ten packets 20 ms apart, the fourth lost and the seventh 3 ms late.
RatedStream tenPackets() {
  CaptureStream stream;
  // PT 0 gives PCMU and G.711PLC, and SSRC 0xABCDEF01 is written as 2882400001 in the JSON.
  stream.id = {"192.0.2.1", 7000, "2001:db8::2", 7002, 0xABCDEF01, 0};
  for (int i = 0; i < 10; ++i) {
    // Sequences run from 500 to 509, so skipping i 3 leaves 9 received of 10 expected: one lost,
    // 10% loss.
    if (i == 3) continue;
    const std::int64_t extraNs = i == 6 ? 3'000'000 : 0;
    stream.arrivals.push_back({std::int64_t{i} * 20'000'000 + extraNs,
                               static_cast<std::uint32_t>(160 * i),
                               static_cast<std::uint32_t>(500 + i)});
  }
  CaptureRatingOptions options;
  // Delays are then 30 ms for eight packets and 33 ms for the late one, so the mean is (8 × 30 +
  // 33) / 9 = 30.333.
  options.baseDelayMs = 30;
  return rateCaptureStream(prepareCaptureStream(std::move(stream)), options);
}

TEST(CaptureRatingFormat, WritesTheTableLineExactly) {
  const RatedStream rated = tenPackets();
  FieldTexts fields;
  // The comma is the decimal mark here, as in 3,5 and 30,333.
  fillResultFields(rated.summary.results, fields, ',');
  EXPECT_EQ(captureTableHeaderLine(),
            "Stream\tCodec\tJitterLevel\tLossRate\tDiscardRate\tPeakJitter\tBurstLossRate\t"
            "BurstLength\tGapLossRate\tGapLength\tRLQvalue\tRCQvalue\tMOSLQvalue\tMOSCQvalue\t"
            "Expected\tReceived\tLost\tDuplicated\tOutOfOrder\tRtpJitterMs\tRtpMaxJitterMs\t"
            "DelayMinMs\tDelayMeanMs\tDelayP95Ms\tDelayMaxMs\tEncoding\tClockRate\t"
            "PacketIntervalMs\tMediaFrom\tRated\tNotRated\tEventPackets\tComfortNoisePackets\t"
            "Segments\tLostBefore\tLostAfter\tRtcpSenderReports\tRtcpSenderPackets\t"
            "RtcpSenderOctets\tRtcpReceiverReports\tRtcpFractionLost\tRtcpCumulativeLost\t"
            "RtcpJitterMs");
  // The trailing empty columns are the edge losses and every RTCP figure, since the stream has no
  // reports.
  EXPECT_EQ(captureTableLine(rated, fields, ','),
            "192.0.2.1:7000 > [2001:db8::2]:7002 SSRC 0xabcdef01 PT 0\tG.711PLC\t"
            ",1mS\t10,%\t,%\t,mS\t0\t0\t0\t200\t71\t71\t3,5\t3,5\t"
            "10\t9\t1\t0\t0\t0,319\t0,363\t30,000\t30,333\t33,000\t33,000\t"
            "PCMU\t8000\t20,000\tpayload type\tyes\t\t0\t0\t1\t\t\t\t\t\t\t\t\t");
}

TEST(CaptureRatingFormat, LeadsTheJsonLineWithTheStreamAndTheCapture) {
  const RatedStream rated = tenPackets();
  FieldTexts fields;
  fillResultFields(rated.summary.results, fields);
  const std::string line = captureJsonLine(4, rated, fields);
  const std::string lead =
      "{\"stream\": {\"name\": \"192.0.2.1:7000 > [2001:db8::2]:7002 SSRC 0xabcdef01 PT 0\", "
      "\"source\": \"192.0.2.1\", \"sourcePort\": 7000, \"destination\": \"2001:db8::2\", "
      "\"destinationPort\": 7002, \"ssrc\": 2882400001, \"payloadType\": 0, \"codec\": "
      "\"G.711PLC\", \"encoding\": \"PCMU\", \"clockRate\": 8000, \"packetIntervalMs\": 20, "
      "\"mediaFrom\": \"payload type\"}, \"capture\": {\"expected\": 10, \"received\": 9, \"lost\": 1, "
      "\"duplicated\": 0, \"outOfOrder\": 0, \"jitterMs\": ";
  // Only the lead is exact; the jitter and mean that follow are not pinned.
  EXPECT_EQ(line.substr(0, lead.size()), lead);
  EXPECT_NE(line.find("\"delayMs\": {\"min\": 30, \"mean\": "), std::string::npos) << line;
  EXPECT_NE(line.find("\"max\": 33}, \"eventPackets\": 0, \"comfortNoisePackets\": 0, \"segments\": 1, "
                      "\"lostBefore\": null, \"lostAfter\": null, \"rtcp\": null}, \"rated\": true, "
                      "\"notRated\": null, \"run\": 4, \"fields\": {"), std::string::npos) << line;
  EXPECT_EQ(line.back(), '}');
}

}  // namespace
}  // namespace linkwright
