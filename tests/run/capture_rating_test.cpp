#include "run/capture_rating.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/run_error.h"
#include "support/recording_packet_observer.h"

namespace linkwright {
namespace {

constexpr std::int64_t kStartNs = 1'700'000'000'000'000'000;
constexpr std::int64_t kMsNs = 1'000'000;

// Packets sent 20 ms apart (160 ticks at 8 kHz) from sequence `first`,
// each with its own extra transit (ms) and in the order given.
struct Sent {
  int step = 0;  // the packet's place in sending order, from 0
  double extraMs = 0;
};

CaptureStream streamOf(const std::vector<Sent>& sent, std::uint16_t first = 1000,
                       std::uint32_t firstTimestamp = 0) {
  CaptureStream stream;
  stream.id.payloadType = 0;
  for (const Sent& s : sent) {
    const std::int64_t sendNs = kStartNs + std::int64_t{s.step} * 20 * kMsNs;
    stream.arrivals.push_back({sendNs + std::llround(s.extraMs * 1e6),
                               firstTimestamp + static_cast<std::uint32_t>(160 * s.step),
                               static_cast<std::uint16_t>(first + s.step)});
  }
  return stream;
}

TEST(CaptureRating, CountsAcrossTheSequenceWrap) {
  // 65534 65535 0 2 1 1 3 4 (5 lost) 6: one reordered, one duplicate.
  const PreparedCaptureStream prepared = prepareCaptureStream(
      streamOf({{0, 0}, {1, 0}, {2, 0}, {4, 0}, {3, 5}, {3, 6}, {5, 0}, {6, 0}, {8, 0}}, 65534));
  const CaptureStreamFigures& f = prepared.figures;
  EXPECT_EQ(f.expected, 9);
  EXPECT_EQ(f.received, 8);
  EXPECT_EQ(f.lost, 1);
  EXPECT_EQ(f.duplicated, 1);
  EXPECT_EQ(f.outOfOrder, 2);  // the late packet and its copy
  EXPECT_FALSE(f.restart);

  testing::RecordingPacketObserver observer;
  const RatedStream rated = rateCaptureStream(prepared, {}, &observer);
  ASSERT_EQ(observer.packets.size(), 9u);
  EXPECT_TRUE(observer.packets[7].lost());
  EXPECT_EQ(observer.packets[7].index, 8);
  EXPECT_EQ(rated.summary.results.counters.lostCount, 1);
  EXPECT_EQ(rated.summary.packets, 9);
  // The copy that arrived first is the one kept: 5 ms late, not 6.
  EXPECT_DOUBLE_EQ(observer.packets[3].networkDelay, 5.0);
}

TEST(CaptureRating, KeepsEachSequenceNumberOnceInOrderWithItsEarliestCopy) {
  // Steps 0 to 59, each 0 to 18 ms late (3 ms times its step modulo 7);
  // every tenth has a copy 1 ms behind it.
  const auto extraMs = [](int step) { return 3.0 * (step % 7); };
  const auto withCopies = [&](const std::vector<int>& order, bool copyFirst) {
    std::vector<Sent> sent;
    for (const int step : order) {
      const bool copied = step % 10 == 4;
      if (copied && copyFirst) sent.push_back({step, extraMs(step) + 1});
      sent.push_back({step, extraMs(step)});
      if (copied && !copyFirst) sent.push_back({step, extraMs(step) + 1});
    }
    return sent;
  };
  std::vector<int> inOrder;
  for (int step = 0; step < 60; ++step) inOrder.push_back(step);
  std::vector<int> pairsSwapped = inOrder;
  for (std::size_t i = 1; i + 1 < pairsSwapped.size(); i += 2) {
    std::swap(pairsSwapped[i], pairsSwapped[i + 1]);
  }
  // Every packet after the first far from its place.
  std::vector<int> reversed{0};
  for (int step = 59; step > 0; --step) reversed.push_back(step);

  struct Case {
    const char* name;
    std::vector<Sent> sent;
  };
  const std::vector<Case> cases{
      {"in order", withCopies(inOrder, false)},
      {"a place late", withCopies(pairsSwapped, false)},
      {"reversed, each copy captured before its original", withCopies(reversed, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedCaptureStream prepared = prepareCaptureStream(streamOf(c.sent));
    EXPECT_EQ(prepared.figures.duplicated, 6);
    ASSERT_EQ(prepared.packets.size(), 60u);
    for (std::size_t i = 0; i < prepared.packets.size(); ++i) {
      const auto step = static_cast<int>(i);
      EXPECT_EQ(prepared.packets[i].sequence, prepared.packets[0].sequence + i) << step;
      EXPECT_EQ(prepared.packets[i].arrivalNs, kStartNs + std::llround(extraMs(step) * 1e6))
          << step;
    }
  }
}

TEST(CaptureRating, FollowsTheInterarrivalJitter) {
  // Transit alternates 0 and 1 ms: each difference is 1 ms, so after k
  // differences J = 1 - (15/16)^k ms.
  std::vector<Sent> sent;
  for (int i = 0; i < 40; ++i) sent.push_back({i, i % 2 == 0 ? 0.0 : 1.0});
  const CaptureStreamFigures f = prepareCaptureStream(streamOf(sent)).figures;
  EXPECT_NEAR(f.jitterMs, 1 - std::pow(15.0 / 16, 39), 1e-12);
  EXPECT_NEAR(f.maxJitterMs, f.jitterMs, 1e-12);

  // A quiet end lets the jitter fall below its highest.
  for (int i = 40; i < 80; ++i) sent.push_back({i, 0});
  const CaptureStreamFigures calmer = prepareCaptureStream(streamOf(sent)).figures;
  EXPECT_LT(calmer.jitterMs, calmer.maxJitterMs);
  EXPECT_NEAR(calmer.maxJitterMs, 1 - std::pow(15.0 / 16, 40), 1e-12);
}

TEST(CaptureRating, GivesDelaysFromTheFastestPacketPlusTheBase) {
  std::vector<Sent> sent;
  for (int i = 0; i < 100; ++i) sent.push_back({i, 10.0 + i});  // 10 .. 109 ms
  CaptureRatingOptions options;
  options.baseDelayMs = 50;
  const RatedStream rated = rateCaptureStream(prepareCaptureStream(streamOf(sent)), options);
  EXPECT_DOUBLE_EQ(rated.capture.delayMinMs, 50);
  EXPECT_DOUBLE_EQ(rated.capture.delayMeanMs, 50 + 49.5);
  EXPECT_DOUBLE_EQ(rated.capture.delayP95Ms, 50 + 94);  // the 95th of 100, nearest rank
  EXPECT_DOUBLE_EQ(rated.capture.delayMaxMs, 50 + 99);
}

// Delays spread by a fixed generator, with every 37th packet lost and every
// 53rd arriving twice, the copy later.
std::vector<Sent> scatteredSends(int count, double spreadMs) {
  std::vector<Sent> sent;
  std::uint32_t state = 12345;
  for (int i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    if (i % 37 == 5) continue;
    const double extraMs = spreadMs * static_cast<double>(state >> 8) / (1 << 24);
    sent.push_back({i, extraMs});
    if (i % 53 == 7) sent.push_back({i, extraMs + 1});
  }
  // Reordered by arrival, as a capture holds them.
  std::stable_sort(sent.begin(), sent.end(), [](const Sent& a, const Sent& b) {
    return a.step * 20 + a.extraMs < b.step * 20 + b.extraMs;
  });
  return sent;
}

TEST(CaptureRating, DelayFiguresFromTheArrivalsAreTheRecordersToTheBit) {
  struct Case {
    const char* name;
    std::vector<Sent> sent;
    double jitterBufferMs;
    double baseDelayMs;
  };
  const std::vector<Case> cases{
      {"many packets, many discarded", scatteredSends(2003, 90), 20, 0},
      {"many packets, a base delay", scatteredSends(1001, 30), 200, 37.3},
      {"fewer than four played", {{0, 0}, {1, 3}, {2, 1}}, 40, 12.5},
      {"one delay throughout", scatteredSends(600, 0), 40, 0.1},
      {"a handful", scatteredSends(13, 15), 100, 0},
      // Values past the last four, whose sum depends on their order.
      {"seven", scatteredSends(7, 33.3), 200, 0.1},
      {"eleven", scatteredSends(11, 47.1), 200, 0.7},
      {"fifteen", scatteredSends(15, 61.7), 200, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedCaptureStream prepared = prepareCaptureStream(streamOf(c.sent));
    CaptureRatingOptions options;
    options.jitterBufferMs = c.jitterBufferMs;
    options.baseDelayMs = c.baseDelayMs;
    DelayBudgetRecorder recorder;
    const RatedStream kept = rateCaptureStream(prepared, options, nullptr, &recorder);
    options.delayFigures = true;
    const RatedStream computed = rateCaptureStream(prepared, options);
    ASSERT_TRUE(kept.summary.delay);
    ASSERT_TRUE(computed.summary.delay);
    const DelayFigures& want = *kept.summary.delay;
    const DelayFigures& got = *computed.summary.delay;
    EXPECT_EQ(got.playedPackets, want.playedPackets);
    EXPECT_EQ(got.mouthToEar.meanMs, want.mouthToEar.meanMs);
    EXPECT_EQ(got.mouthToEar.p50Ms, want.mouthToEar.p50Ms);
    EXPECT_EQ(got.mouthToEar.p95Ms, want.mouthToEar.p95Ms);
    EXPECT_EQ(got.mouthToEar.maxMs, want.mouthToEar.maxMs);
    for (const DelayPartInfo& part : kDelayPartTable) {
      SCOPED_TRACE(part.key);
      const auto at = static_cast<std::size_t>(part.part);
      EXPECT_EQ(got.parts[at].meanMs, want.parts[at].meanMs);
      EXPECT_EQ(got.parts[at].p95Ms, want.parts[at].p95Ms);
    }
    EXPECT_EQ(got.g114, want.g114);
  }
}

TEST(CaptureRating, StartsASegmentAtASequenceRestartButNotAtALatePacket) {
  std::vector<Sent> sent;
  for (int i = 0; i < 200; ++i) sent.push_back({i, 0});
  // Packet 10, 150 packets late: far back, but its timestamp keeps step.
  sent.erase(sent.begin() + 10);
  sent.push_back({10, 3000});
  const PreparedCaptureStream late = prepareCaptureStream(streamOf(sent));
  EXPECT_FALSE(late.figures.restart);
  EXPECT_EQ(late.figures.received, 200);
  EXPECT_EQ(late.figures.outOfOrder, 1);

  // A sender that starts again from another sequence number and timestamp.
  CaptureStream restarted = streamOf(std::vector<Sent>(sent.begin(), sent.begin() + 50));
  CaptureStream again = streamOf({{0, 0}, {1, 0}, {2, 0}}, 30000, 987654);
  for (CaptureArrival& arrival : again.arrivals) arrival.arrivalNs += 2000 * kMsNs;
  restarted.arrivals.insert(restarted.arrivals.end(), again.arrivals.begin(), again.arrivals.end());
  const PreparedCaptureStream cut = prepareCaptureStream(std::move(restarted));
  ASSERT_TRUE(cut.figures.restart);
  EXPECT_EQ(cut.figures.restart->arrival, 51);
  EXPECT_EQ(cut.figures.restart->previousSequence, 1050u);
  EXPECT_EQ(cut.figures.restart->sequence, 30000u);
  // The rest is rated as a second segment, nothing lost between (the one
  // lost is the late packet 10, which comes after the cut).
  EXPECT_EQ(cut.figures.segments, 2);
  EXPECT_EQ(cut.figures.received, 53);
  EXPECT_EQ(cut.figures.lost, 1);
}

TEST(CaptureRating, TakesTheCodecFromThePayloadTypeUnlessGiven) {
  CaptureStream stream = streamOf({{0, 0}, {1, 0}});
  for (CaptureArrival& arrival : stream.arrivals) arrival.payloadType = 18;
  const PreparedCaptureStream prepared = prepareCaptureStream(std::move(stream));
  EXPECT_EQ(rateCaptureStream(prepared, {}).codecName, "G.729A");
  CaptureRatingOptions given;
  given.codecId = 7110;
  EXPECT_EQ(rateCaptureStream(prepared, given).codecName, "G.711noPLC");
  given.codecId = 1234;
  EXPECT_THROW(rateCaptureStream(prepared, given), RunError);
}

}  // namespace
}  // namespace linkwright
