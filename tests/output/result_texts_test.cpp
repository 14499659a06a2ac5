#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "engine/jitter_buffer_emulator.h"
#include "engine/packet_outcome.h"
#include "engine/run_parameters.h"
#include "metrics/call_quality_model.h"
#include "metrics/loss_run_counters.h"
#include "output/result_texts.h"
#include "support/recording_result_fields.h"

namespace linkwright {
namespace {

using testing::RecordingResultFields;

// The texts joined by tabs in the order they were set, as the command line
// prints a row: a field set twice, missed or out of turn shows in it.
std::string rowInFillOrder(const RecordingResultFields& fields) {
  std::string out;
  for (const ResultField field : fields.order) {
    if (!out.empty()) out += '\t';
    out += fields.text(field);
  }
  return out;
}

// The jitter buffer of the worked example: mean jitter 1.517578125, peak
// 0.361721038818359375, average delay 100 after packets 1, 2, 3 and 5.
JitterBufferEmulator workedJitterBuffer() {
  JitterBufferEmulator buffer(40, 20, 20, 100);
  buffer.receive(1, 104);
  buffer.receive(2, 98);
  buffer.receive(3, 130);
  buffer.receive(5, 100);
  return buffer;
}

void feed(LossRunCounters& counters, std::initializer_list<std::pair<int, bool>> stretches) {
  for (const auto& [count, impaired] : stretches) {
    for (int i = 0; i < count; ++i) counters.recordPacket(impaired);
  }
}

// The worked run of 73 packets: 20 G, X, 20 G, X, 3 G, X, X, 20 G, X, 5 G.
void feedWorkedLossRuns(LossRunCounters& counters) {
  feed(counters, {{20, false},
                  {1, true},
                  {20, false},
                  {1, true},
                  {3, false},
                  {2, true},
                  {20, false},
                  {1, true},
                  {5, false}});
}

RunParameters parametersWithJitterBufferDelay(double delayMs) {
  RunParameters parameters;
  parameters.jitterBufferDelay = delayMs;
  parameters.packetInterval = Milliseconds(20);
  return parameters;
}

TEST(FillResultFieldsTest, WorkedExampleInFillOrder) {
  const JitterBufferEmulator buffer = workedJitterBuffer();
  ASSERT_EQ(buffer.meanJitter(), 1.517578125);
  ASSERT_EQ(buffer.averageDelay(), 100);
  LossRunCounters lossRuns;
  feedWorkedLossRuns(lossRuns);
  const CallQualityModel quality(11, 17);
  RecordingResultFields fields;

  const RunResults values = fillResultFields(buffer, {20, 10, 970}, lossRuns, quality,
                                             parametersWithJitterBufferDelay(50), fields);

  ASSERT_EQ(fields.order.size(), kResultFieldCount);
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    EXPECT_EQ(fields.order[i], static_cast<ResultField>(i)) << "call " << i;
  }
  EXPECT_EQ(rowInFillOrder(fields), "1.5mS\t2.%\t1.%\t.4mS\t42.9\t70\t1.5\t680\t69\t64\t3.4\t3.2");
  // finish() ran once, and its results and the scores come back.
  EXPECT_EQ(lossRuns.totalPackets, 73);
  EXPECT_EQ(values.lossRuns.burstLossFraction, 3.0 / 7);
  EXPECT_EQ(values.lossRuns.gapLengthPackets, 34);
  EXPECT_DOUBLE_EQ(values.scores.rCq, 64.4);
}

TEST(FillResultFieldsTest, CommaSeparatorExceptInTheMosSuffix) {
  const JitterBufferEmulator buffer = workedJitterBuffer();
  LossRunCounters lossRuns;
  feedWorkedLossRuns(lossRuns);
  RecordingResultFields fields;
  fillResultFields(buffer, {20, 10, 970}, lossRuns, CallQualityModel(11, 17),
                   parametersWithJitterBufferDelay(50), fields, ',');
  EXPECT_EQ(rowInFillOrder(fields), "1,5mS\t2,%\t1,%\t,4mS\t42,9\t70\t1,5\t680\t69\t64\t3,4\t3,2");

  // A whole MOS gets ".0" with a point whatever the separator: R 60 gives 2.98.
  RecordingResultFields whole;
  LossRunCounters noLoss;
  feed(noLoss, {{10, false}});
  fillResultFields(buffer, {0, 0, 10}, noLoss, CallQualityModel(33, 17),
                   parametersWithJitterBufferDelay(0), whole, ',');
  EXPECT_EQ(whole.texts.at(10), "3.0");
  EXPECT_EQ(whole.texts.at(11), "3.0");
}

// Every packet lost: no packet reached the jitter buffer, so it has no mean
// jitter. Opening values otherwise (codec Ie 0, Bpl 34; nominal delay 102,
// jitter buffer 40), as in the every-packet-lost reference row.
TEST(FillResultFieldsTest, EveryPacketLost) {
  const JitterBufferEmulator buffer(40, 20, 20, 102);
  LossRunCounters lossRuns;
  feed(lossRuns, {{2055, true}});
  RecordingResultFields fields;
  fillResultFields(buffer, {2055, 0, 0}, lossRuns, CallQualityModel(0, 34),
                   parametersWithJitterBufferDelay(40), fields);
  EXPECT_EQ(rowInFillOrder(fields), "n/a\t100.%\t.%\t.mS\t0\t41120\t0\t40\t22\t18\t1.3\t1.2");
}

TEST(FillResultFieldsTest, RunWithoutPacketsShowsNoRates) {
  const JitterBufferEmulator buffer(40, 20, 20, 102);
  LossRunCounters lossRuns;
  RecordingResultFields fields;
  fillResultFields(buffer, {0, 0, 0}, lossRuns, CallQualityModel(0, 34),
                   parametersWithJitterBufferDelay(40), fields);
  EXPECT_EQ(rowInFillOrder(fields), "n/a\tn/a\tn/a\t.mS\t0\t0\t0\t0\t93\t89\t4.2\t4.1");
}

TEST(FillResultFieldsTest, RunWithoutLossOrDiscard) {
  JitterBufferEmulator buffer(40, 20, 20, 100);
  for (std::int64_t i = 1; i <= 2055; ++i) buffer.receive(i, 100);
  LossRunCounters lossRuns;
  feed(lossRuns, {{2055, false}});
  RecordingResultFields fields;
  fillResultFields(buffer, {0, 0, 2055}, lossRuns, CallQualityModel(0, 34),
                   parametersWithJitterBufferDelay(0), fields);
  EXPECT_EQ(rowInFillOrder(fields), ".mS\t.%\t.%\t.mS\t0\t0\t0\t41100\t93\t93\t4.2\t4.2");
}

// Loss-run figures from counters set by hand, to reach exact fractions.
struct RunFigureCase {
  std::string_view name;
  std::int32_t c11, c13, c14, c33;
  std::string_view burstLossRate, burstLength, gapLossRate, gapLength;
};

TEST(FillResultFieldsTest, LossRunFiguresRoundAndTruncate) {
  const RunFigureCase cases[] = {
      // Gap loss 1/2000 = 0.0005 rounds up to 0.1; 1/2041 = 0.00049 to 0.
      {"half a tenth", 1998, 1, 1, 0, "100", "20", "0.1", "40000"},
      {"under half a tenth", 2039, 1, 1, 0, "100", "20", "0", "40820"},
      // Burst length 7/3 packets: 46.67 ms truncates to 46.
      {"seven thirds", 30, 3, 0, 4, "42.9", "46", "0", "220"},
      // Every impaired packet in a burst: a loss rate of 1 shows 100.
      {"all bursts", 10, 2, 0, 0, "100", "20", "0", "120"},
  };
  const JitterBufferEmulator buffer = workedJitterBuffer();
  for (const RunFigureCase& c : cases) {
    SCOPED_TRACE(c.name);
    LossRunCounters lossRuns;
    lossRuns.c11 = c.c11;
    lossRuns.c13 = c.c13;
    lossRuns.c14 = c.c14;
    lossRuns.c33 = c.c33;
    RecordingResultFields fields;
    fillResultFields(buffer, {0, 0, 1}, lossRuns, CallQualityModel(0, 34),
                     parametersWithJitterBufferDelay(0), fields);
    ASSERT_EQ(fields.order.size(), kResultFieldCount);
    EXPECT_EQ(fields.texts.at(4), c.burstLossRate);
    EXPECT_EQ(fields.texts.at(5), c.burstLength);
    EXPECT_EQ(fields.texts.at(6), c.gapLossRate);
    EXPECT_EQ(fields.texts.at(7), c.gapLength);
  }
}

// R and MOS texts for a run without loss: R-LQ = 93 - Ie.
struct ScoreTextCase {
  double ie;
  std::string_view r, mos;
};

TEST(FillResultFieldsTest, ScoreTexts) {
  const ScoreTextCase cases[] = {
      {23.5, "70", "3.4"},  // R 69.5 rounds up; MOS 3.434
      {23, "70", "3.5"},    // MOS 3.457
      {23.6, "69", "3.4"},  // R 69.4
      {0, "93", "4.2"},     // MOS 4.219381
      {33, "60", "3.0"},    // MOS 2.98
      {93, "0", "1.0"},     // MOS 1 exactly
      {88.82, "4", "1.0"},  // MOS 0.9814, below 1 and unclamped
      {-20, "100", "4.3"},  // R clamped to 100
  };
  const JitterBufferEmulator buffer = workedJitterBuffer();
  for (const ScoreTextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Ie " << c.ie);
    LossRunCounters lossRuns;
    RecordingResultFields fields;
    fillResultFields(buffer, {0, 0, 10}, lossRuns, CallQualityModel(c.ie, 17),
                     parametersWithJitterBufferDelay(0), fields);
    ASSERT_EQ(fields.order.size(), kResultFieldCount);
    EXPECT_EQ(fields.texts.at(8), c.r);
    EXPECT_EQ(fields.texts.at(9), c.r);
    EXPECT_EQ(fields.texts.at(10), c.mos);
    EXPECT_EQ(fields.texts.at(11), c.mos);
  }
}

}  // namespace
}  // namespace linkwright
