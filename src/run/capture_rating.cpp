#include "run/capture_rating.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/jitter_buffer_emulator.h"
#include "engine/packet_loop.h"
#include "engine/run_error.h"
#include "engine/run_set_up.h"
#include "metrics/call_quality_model.h"
#include "metrics/loss_run_counters.h"
#include "metrics/planning_figures_recorder.h"
#include "capture/rtp_payload_table.h"
#include "scenario/codec_table.h"

namespace linkwright {

namespace {

// RFC 3550's limits (appendix A.1): a jump forward beyond kMaxDropout or back
// beyond kMaxMisorder may be a new sequence rather than loss or reordering.
constexpr std::int32_t kMaxDropout = 3000;
constexpr std::int32_t kMaxMisorder = 100;
// Extended numbers are kept offset by this, so that packets reordered ahead
// of the first one stay above zero.
constexpr std::int64_t kSequenceOffset = std::int64_t{1} << 20;

constexpr std::int64_t kNsPerRtpTick = 1'000'000'000 / kRtpClockHz;
constexpr double kNsPerMs = 1e6;
constexpr int kDefaultCodecId = 7111;  // the window's opening codec

// The nearest-rank value at `percent` of the packets' transit times, without
// sorting them: a histogram finds the bucket that holds the rank, and only
// that bucket's values are selected from.
std::int64_t transitAtRank(const std::vector<CaptureArrival>& packets, std::int64_t low,
                           std::int64_t high, int percent) {
  const auto n = static_cast<std::int64_t>(packets.size());
  const std::int64_t rank = std::max<std::int64_t>(1, (n * percent + 99) / 100);  // from 1
  if (low == high) return low;
  constexpr std::size_t kBuckets = 4096;
  const double span = static_cast<double>(high - low) + 1;
  const auto bucketOf = [&](std::int64_t transit) {
    const double share = static_cast<double>(transit - low) / span;
    return std::min(kBuckets - 1, static_cast<std::size_t>(share * kBuckets));
  };
  std::vector<std::int64_t> counts(kBuckets, 0);
  for (const CaptureArrival& packet : packets) ++counts[bucketOf(packet.arrivalNs)];
  std::int64_t before = 0;
  std::size_t bucket = 0;
  while (before + counts[bucket] < rank) before += counts[bucket++];
  std::vector<std::int64_t> inBucket;
  inBucket.reserve(static_cast<std::size_t>(counts[bucket]));
  for (const CaptureArrival& packet : packets) {
    if (bucketOf(packet.arrivalNs) == bucket) inBucket.push_back(packet.arrivalNs);
  }
  const auto nth = inBucket.begin() + (rank - before - 1);
  std::nth_element(inBucket.begin(), nth, inBucket.end());
  return *nth;
}

const CodecRow& codecOf(const CaptureStreamId& id, const CaptureRatingOptions& options) {
  const int codecId =
      options.codecId.value_or(codecIdOfPayloadType(id.payloadType).value_or(kDefaultCodecId));
  const CodecRow* codec = findCodec(codecId);
  if (codec == nullptr) {
    throw RunError(RunErrorKind::kInvalidIndex, "codectype", std::to_string(codecId));
  }
  return *codec;
}

// The endpoint's constants as a run derives them from its jitter buffer and
// codec settings; the fastest packet's delay stands for the core delay.
RunParameters parametersOf(const CodecRow& codec, const CaptureRatingOptions& options,
                           double nominalDelayMs) {
  RunParameters p;
  setJitterBufferSize(p, options.jitterBufferMs);
  p.codecIe = codec.ie;
  p.codecBpl = codec.bpl;
  p.codecDelay = codec.delayMs;
  p.codecG113Ie = codec.g113Ie;
  p.codecG113Bpl = codec.g113Bpl;
  p.voicePacketBytes = codec.payloadBytes;
  p.packetInterval = codec.frameMs;
  p.packetsPerSecond = 1000 / codec.frameMs;
  p.coreDelayMs = options.baseDelayMs;
  p.fixedDelay = options.baseDelayMs;
  p.nominalDelay = nominalDelayMs;
  return p;
}

}  // namespace

std::optional<int> codecIdOfPayloadType(int payloadType) {
  const RtpPayloadRow* payload = findStaticPayloadType(payloadType);
  const CodecRow* codec = payload ? findCodecRating(payload->encoding) : nullptr;
  return codec ? std::optional(codec->id) : std::nullopt;
}

PreparedCaptureStream prepareCaptureStream(CaptureStream&& stream) {
  PreparedCaptureStream prepared;
  prepared.id = std::move(stream.id);
  std::vector<CaptureArrival>& packets = stream.arrivals;
  CaptureStreamFigures& figures = prepared.figures;
  if (packets.empty()) return prepared;

  // In arrival order: extend sequence numbers and timestamps, replace the
  // arrival time by the transit time, and follow the RFC 3550 jitter.
  const std::int64_t firstSequence = packets[0].sequence;
  std::int64_t highest = firstSequence;  // extended
  std::uint32_t highestTimestamp = packets[0].rtpTimestamp;
  // Per sequence step: 20 ms at 8 kHz until the stream shows its own.
  std::int32_t timestampStep = 160;
  std::uint32_t previousTimestamp = packets[0].rtpTimestamp;
  std::int64_t extendedTimestamp = 0;
  std::int64_t previousTransit = 0;
  double jitterNs = 0;
  std::size_t kept = packets.size();
  for (std::size_t i = 0; i < packets.size(); ++i) {
    CaptureArrival& packet = packets[i];
    std::int64_t extended = firstSequence;
    if (i > 0) {
      // The nearer way round the 16-bit cycle.
      const auto step = static_cast<std::int16_t>(packet.sequence - highest);
      const bool large = step >= kMaxDropout || step <= -kMaxMisorder;
      // A long gap or a late packet keeps its timestamp in step with its
      // sequence number; a sender that restarts its sequence does not.
      const auto timestampMove = static_cast<std::int32_t>(packet.rtpTimestamp - highestTimestamp);
      const bool inStep = timestampMove == step * timestampStep;
      if (large && !inStep) {
        figures.restart = CaptureSequenceRestart{
            static_cast<std::int64_t>(i) + 1, static_cast<std::uint32_t>(highest & 0xFFFF),
            packet.sequence, static_cast<std::int64_t>(packets.size() - i)};
        kept = i;
        break;
      }
      extended = highest + step;
      if (step > 0 && !large && timestampMove % step == 0) timestampStep = timestampMove / step;
      if (step < 0) ++figures.outOfOrder;
      if (step > 0) {
        highest = extended;
        highestTimestamp = packet.rtpTimestamp;
      }
    }

    // Timestamps wrap too; a step is read as the nearer of the two ways.
    extendedTimestamp += static_cast<std::int32_t>(packet.rtpTimestamp - previousTimestamp);
    previousTimestamp = packet.rtpTimestamp;
    const std::int64_t transit = packet.arrivalNs - extendedTimestamp * kNsPerRtpTick;
    if (i > 0) {
      const auto d = static_cast<double>(std::llabs(transit - previousTransit));
      jitterNs += (d - jitterNs) / 16;
      figures.maxJitterMs = std::max(figures.maxJitterMs, jitterNs / kNsPerMs);
    }
    previousTransit = transit;
    packet.arrivalNs = transit;
    packet.sequence = static_cast<std::uint32_t>(extended - firstSequence + kSequenceOffset);
  }
  figures.jitterMs = jitterNs / kNsPerMs;
  packets.resize(kept);

  // Copies of a packet carry its timestamp, so the earlier transit is the
  // earlier arrival: the copy a receiver plays comes first. No stable sort,
  // which would take a buffer as large again.
  const auto bySequence = [](const CaptureArrival& a, const CaptureArrival& b) {
    return a.sequence != b.sequence ? a.sequence < b.sequence : a.arrivalNs < b.arrivalNs;
  };
  if (!std::is_sorted(packets.begin(), packets.end(), bySequence)) {
    std::sort(packets.begin(), packets.end(), bySequence);
  }
  const auto last = std::unique(
      packets.begin(), packets.end(),
      [](const CaptureArrival& a, const CaptureArrival& b) { return a.sequence == b.sequence; });
  figures.duplicated = static_cast<std::int64_t>(packets.end() - last);
  packets.erase(last, packets.end());

  figures.received = static_cast<std::int64_t>(packets.size());
  figures.expected =
      static_cast<std::int64_t>(packets.back().sequence) - packets.front().sequence + 1;
  figures.lost = figures.expected - figures.received;

  std::int64_t low = std::numeric_limits<std::int64_t>::max();
  std::int64_t high = std::numeric_limits<std::int64_t>::min();
  double sum = 0;
  for (const CaptureArrival& packet : packets) {
    low = std::min(low, packet.arrivalNs);
    high = std::max(high, packet.arrivalNs);
  }
  for (const CaptureArrival& packet : packets) sum += static_cast<double>(packet.arrivalNs - low);
  prepared.minimumTransitNs = low;
  figures.delayMinMs = 0;
  figures.delayMeanMs = sum / static_cast<double>(packets.size()) / kNsPerMs;
  figures.delayP95Ms = static_cast<double>(transitAtRank(packets, low, high, 95) - low) / kNsPerMs;
  figures.delayMaxMs = static_cast<double>(high - low) / kNsPerMs;
  prepared.packets = std::move(packets);
  return prepared;
}

RatedStream rateCaptureStream(const PreparedCaptureStream& stream,
                              const CaptureRatingOptions& options, PacketObserver* observer,
                              DelayBudgetRecorder* delayRecorder) {
  const CodecRow& codec = codecOf(stream.id, options);
  const std::vector<CaptureArrival>& packets = stream.packets;
  const double base = options.baseDelayMs;
  const auto delayOf = [&](const CaptureArrival& packet) {
    return base + static_cast<double>(packet.arrivalNs - stream.minimumTransitNs) / kNsPerMs;
  };
  const double nominal =
      options.nominalDelayMs.value_or(packets.empty() ? base : delayOf(packets.front()));

  RatedStream rated;
  rated.id = stream.id;
  rated.codecId = codec.id;
  rated.codecName = std::string(codec.text);
  rated.capture = stream.figures;
  rated.capture.delayMinMs += base;
  rated.capture.delayMeanMs += base;
  rated.capture.delayP95Ms += base;
  rated.capture.delayMaxMs += base;
  rated.parameters = parametersOf(codec, options, nominal);
  const RunParameters& p = rated.parameters;

  JitterBufferEmulator jitterBuffer(p.bufferSize, p.earlyThreshold, p.lateThreshold,
                                    p.nominalDelay);
  LossRunCounters lossRuns;
  CallQualityModel quality(p.codecIe, p.codecBpl);
  PlanningFiguresRecorder planning;
  PacketCounters counters;
  const std::size_t firstRecorded = delayRecorder != nullptr ? delayRecorder->playedPackets() : 0;
  if (observer != nullptr) observer->runStarts(p);

  const auto perSecond = static_cast<std::int64_t>(p.packetsPerSecond);
  std::int64_t index = 0;
  const auto emit = [&](const PacketOutcome& packet) {
    const double runningR = quality.recordPacket(packet.impaired());
    lossRuns.recordPacket(packet.impaired());
    planning.record(packet);
    if (delayRecorder != nullptr) delayRecorder->record(packet, p);
    if (observer != nullptr) observer->observe(packet, runningR);
  };
  const auto emitLost = [&] {
    ++index;
    ++counters.lostCount;
    PacketOutcome lost{.index = index, .fate = PacketFate::kLost};
    lost.startsSecond = perSecond > 0 && index % perSecond == 0;
    lost.queueingDelay = kLostQueueingDelayMs;
    lost.loggedDelay = p.fixedDelay + kLostQueueingDelayMs + p.codecDelay + p.jitterBufferDelay;
    emit(lost);
  };
  for (std::int64_t i = 0; i < options.lostBeforeFirst; ++i) emitLost();
  // The sequence number packet `index + 1` would have.
  const std::int64_t first = (packets.empty() ? 0 : std::int64_t{packets.front().sequence}) - index;
  for (const CaptureArrival& arrival : packets) {
    // The packets missing before this one, each lost.
    while (first + index < arrival.sequence) emitLost();
    ++index;
    const double networkDelay = delayOf(arrival);
    PacketOutcome packet{.index = index};
    packet.startsSecond = perSecond > 0 && index % perSecond == 0;
    if (jitterBuffer.receive(index, networkDelay)) {
      packet.fate = PacketFate::kDiscarded;
      ++counters.discardedCount;
    } else {
      ++counters.playedCount;
    }
    packet.pathVariationMs = networkDelay - base;
    packet.queueingDelay = packet.pathVariationMs;
    packet.networkDelay = networkDelay;
    packet.loggedDelay = networkDelay + p.codecDelay + p.jitterBufferDelay;
    emit(packet);
  }
  for (std::int64_t i = 0; i < options.lostAfterLast; ++i) emitLost();

  rated.summary.packets = counters.packets();
  rated.summary.results = finishRun(jitterBuffer, counters, lossRuns, quality, p);
  if (delayRecorder != nullptr) rated.summary.delay = delayRecorder->figuresFrom(firstRecorded);
  // The standard rating as a run computes it; no loss budget, since the
  // capture does not say where its lost packets went.
  rated.summary.planning = PlanningFigures{planning.standard(p), std::nullopt};
  return rated;
}

}  // namespace linkwright
