#include "run/capture_rating.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "capture/rtp_payload_table.h"
#include "engine/jitter_buffer_emulator.h"
#include "engine/packet_loop.h"
#include "engine/run_error.h"
#include "engine/run_set_up.h"
#include "metrics/packet_metrics.h"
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

constexpr double kNsPerMs = 1e6;
constexpr int kDefaultCodecId = 7111;  // the window's opening codec
// A timestamp jump beyond this with the sequence running on is a new
// segment (a call put on hold, a fax switch), not 10 s of delay.
constexpr std::int64_t kSegmentJumpSeconds = 10;
// A clock for transit times when the stream's is unknown: its figures are
// shown, never rated.
constexpr int kFallbackClockHz = 8000;

// a + b and a - b in ns, held at the ends of the range: only a forged
// capture's times come near them, and there no figure is exact anyway.
std::int64_t heldSum(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max()
               : std::numeric_limits<std::int64_t>::min();
}
std::int64_t heldDifference(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<std::int64_t>::max()
               : std::numeric_limits<std::int64_t>::min();
}

// A timestamp count in ns at `clockHz`: exact for any real stream, held at
// the ends of the range for a forged one whose timestamps run on for ages.
std::int64_t ticksToNs(std::int64_t ticks, std::int64_t clockHz) {
  const std::int64_t seconds = ticks / clockHz;
  const std::int64_t rest = ticks % clockHz;
  std::int64_t wholeNs = 0;
  std::int64_t restNs = 0;
  if (__builtin_mul_overflow(seconds, std::int64_t{1'000'000'000}, &wholeNs) ||
      __builtin_mul_overflow(rest, std::int64_t{1'000'000'000}, &restNs)) {
    return ticks > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
  }
  return heldSum(wholeNs, restNs / clockHz);
}

// a - b in ns, exact where it fits in 64 bits; a forged stream's transits can
// span more, and then the difference is taken in double.
double nsAbove(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return static_cast<double>(difference);
  return static_cast<double>(a) - static_cast<double>(b);
}

// The nearest-rank values at `percents` of the packets' transit times,
// without sorting them: one histogram pass finds the buckets that hold the
// ranks, and only those buckets' values are selected from.
// `counts(i)`: whether the i-th packet is among them, n packets in all.
template <std::size_t Ranks, class Counts>
std::array<std::int64_t, Ranks> transitsAtRanks(const std::vector<CaptureArrival>& packets,
                                                Counts counts, std::int64_t n, std::int64_t low,
                                                std::int64_t high,
                                                const std::array<int, Ranks>& percents) {
  std::array<std::int64_t, Ranks> transits{};
  if (low == high) {
    transits.fill(low);
    return transits;
  }
  constexpr std::size_t kBuckets = 4096;
  // Any mapping that never decreases will do: the values are selected exactly.
  const double scale = static_cast<double>(kBuckets) / (nsAbove(high, low) + 1);
  const auto bucketOf = [&](std::int64_t transit) {
    return std::min(kBuckets - 1, static_cast<std::size_t>(nsAbove(transit, low) * scale));
  };
  std::vector<std::int64_t> inBuckets(kBuckets, 0);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (counts(i)) ++inBuckets[bucketOf(packets[i].arrivalNs)];
  }
  std::array<std::int64_t, Ranks> ranks{};  // from 1
  std::array<std::int64_t, Ranks> before{};
  std::array<std::size_t, Ranks> buckets{};
  std::array<std::vector<std::int64_t>, Ranks> inBucket;
  for (std::size_t r = 0; r < Ranks; ++r) {
    ranks[r] = std::max<std::int64_t>(1, (n * percents[r] + 99) / 100);
    while (before[r] + inBuckets[buckets[r]] < ranks[r]) before[r] += inBuckets[buckets[r]++];
    inBucket[r].reserve(static_cast<std::size_t>(inBuckets[buckets[r]]));
  }
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (!counts(i)) continue;
    const std::size_t bucket = bucketOf(packets[i].arrivalNs);
    for (std::size_t r = 0; r < Ranks; ++r) {
      if (bucket == buckets[r]) inBucket[r].push_back(packets[i].arrivalNs);
    }
  }
  for (std::size_t r = 0; r < Ranks; ++r) {
    const auto nth = inBucket[r].begin() + (ranks[r] - before[r] - 1);
    std::nth_element(inBucket[r].begin(), nth, inBucket[r].end());
    transits[r] = *nth;
  }
  return transits;
}

// The delay figures of the played packets, the same numbers a delay budget
// recorder gives for them, from their transit times and a bit a packet
// instead of the recorder's nine values. A packet's delay never decreases as
// its transit grows, so the delay at a rank is that of the transit at the
// rank; sums are formed in the recorder's order (four lanes by position, the
// values short of a last four in the first) so that means are the same too.
DelayFigures playedDelayFigures(const std::vector<CaptureArrival>& packets,
                                const std::vector<bool>& played, std::int64_t minimumTransitNs,
                                double baseMs, const RunParameters& p) {
  const auto networkDelay = [&](std::int64_t transit) {
    return baseMs + nsAbove(transit, minimumTransitNs) / kNsPerMs;
  };
  const auto logged = [&](std::int64_t transit) {
    return networkDelay(transit) + p.codecDelay + p.jitterBufferDelay;
  };
  const auto variation = [&](std::int64_t transit) { return networkDelay(transit) - baseMs; };

  std::int64_t n = 0;
  std::int64_t low = std::numeric_limits<std::int64_t>::max();
  std::int64_t high = std::numeric_limits<std::int64_t>::min();
  std::int64_t first = 0;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (!played[i]) continue;
    if (n++ == 0) first = packets[i].arrivalNs;
    low = std::min(low, packets[i].arrivalNs);
    high = std::max(high, packets[i].arrivalNs);
  }
  const std::int64_t inLanes = n - n % 4;
  std::array<double, 4> loggedSums{};
  std::array<double, 4> variationSums{};
  std::int64_t k = 0;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (!played[i]) continue;
    const auto lane = static_cast<std::size_t>(k < inLanes ? k % 4 : 0);
    loggedSums[lane] += logged(packets[i].arrivalNs);
    variationSums[lane] += variation(packets[i].arrivalNs);
    ++k;
  }
  const auto count = static_cast<double>(n);
  const auto mean = [&](const std::array<double, 4>& sums) {
    return ((sums[0] + sums[1]) + (sums[2] + sums[3])) / count;
  };
  const auto isPlayed = [&](std::size_t i) { return static_cast<bool>(played[i]); };
  const auto [at50, at95] = transitsAtRanks<2>(packets, isPlayed, n, low, high, {50, 95});

  DelayFigures figures;
  figures.playedPackets = n;
  // A column that never varies gives its first value for every figure.
  if (logged(low) == logged(high)) {
    const double value = logged(first);
    figures.mouthToEar = {value, value, value, value};
  } else {
    figures.mouthToEar = {mean(loggedSums), logged(at50), logged(at95), logged(high)};
  }
  auto& parts = figures.parts;
  parts[static_cast<std::size_t>(DelayPart::kPathVariation)] =
      variation(low) == variation(high) ? PartFigures{variation(first), variation(first)}
                                        : PartFigures{mean(variationSums), variation(at95)};
  // The rest a capture's packets leave at zero, or the run's parameters fix.
  for (const auto& [part, value] :
       {std::pair{DelayPart::kCoreDelay, p.coreDelayMs},
        std::pair{DelayPart::kLocalSerialization, p.localVoiceSerializationDelay},
        std::pair{DelayPart::kCodec, p.codecDelay},
        std::pair{DelayPart::kJitterBuffer, p.jitterBufferDelay}}) {
    parts[static_cast<std::size_t>(part)] = {value, value};
  }
  figures.g114 = g114BandOf(figures.mouthToEar.meanMs);
  return figures;
}

const CodecRow& codecOf(const PreparedCaptureStream& stream, const CaptureRatingOptions& options) {
  const CodecRow* ofEncoding = findCodecRating(stream.media.encoding);
  const int codecId =
      options.codecId.value_or(ofEncoding != nullptr ? ofEncoding->id : kDefaultCodecId);
  const CodecRow* codec = findCodec(codecId);
  if (codec == nullptr) {
    throw RunError(RunErrorKind::kInvalidIndex, "codectype", std::to_string(codecId));
  }
  return *codec;
}

// The endpoint's constants as a run derives them from its jitter buffer and
// codec settings, at the stream's own packet interval; the fastest packet's
// delay stands for the core delay.
RunParameters parametersOf(const CodecRow& codec, const CaptureRatingOptions& options,
                           double nominalDelayMs, std::optional<double> intervalMs) {
  RunParameters p;
  setJitterBufferSize(p, options.jitterBufferMs);
  setCodec(p, codec, Milliseconds(intervalMs.value_or(codec.frameMs)));
  p.coreDelayMs = options.baseDelayMs;
  p.fixedDelay = options.baseDelayMs;
  p.nominalDelay = nominalDelayMs;
  return p;
}

// Which payload type is the stream's voice: the most common that is neither
// events nor comfort noise, else the most common.
int voicePayloadType(const std::array<std::int64_t, 128>& counts,
                     const std::array<MediaDescription, 128>& media) {
  int voice = -1;
  int any = 0;
  for (int type = 0; type < 128; ++type) {
    const auto at = static_cast<std::size_t>(type);
    if (counts[at] > counts[static_cast<std::size_t>(any)]) any = type;
    if (counts[at] == 0 || media[at].isEvent() || media[at].isComfortNoise()) continue;
    if (voice < 0 || counts[at] > counts[static_cast<std::size_t>(voice)]) voice = type;
  }
  return voice >= 0 ? voice : any;
}

// Where each sender report found the sender: the highest sequence number
// sent by then. A sender whose RTP timestamps kept in step with its sequence
// numbers (no silence left out, no jump) had sent the packets whose
// timestamps are not past the report's, wherever the report came in the
// capture; `atReport` then takes that. Otherwise, and for a report without a
// time, it keeps the highest number captured before the report. Sequence
// numbers are extended, numbered from `firstSequence` (packets hold them
// offset by kSequenceOffset).
void sequenceAtReports(const std::vector<RtcpSenderReport>& reports,
                       const std::vector<CaptureArrival>& packets, int voiceType, std::int64_t step,
                       std::int64_t firstSequence, std::vector<std::int64_t>& atReport) {
  const auto isVoice = [voiceType](const CaptureArrival& a) { return a.payloadType == voiceType; };
  const auto anchor = std::find_if(packets.begin(), packets.end(), isVoice);
  if (anchor == packets.end() || step <= 0) return;
  for (const CaptureArrival& packet : packets) {
    if (!isVoice(packet)) continue;
    const std::int64_t sequenceStep = std::int64_t{packet.sequence} - anchor->sequence;
    const auto ticks = static_cast<std::uint32_t>(sequenceStep * step);
    if (packet.rtpTimestamp - anchor->rtpTimestamp != ticks) return;
  }
  const std::int64_t anchorSequence =
      std::int64_t{anchor->sequence} - kSequenceOffset + firstSequence;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (!reports[i].rtpTimestamp) continue;
    const auto ticks = static_cast<std::int32_t>(*reports[i].rtpTimestamp - anchor->rtpTimestamp);
    std::int64_t steps = ticks / step;
    if (ticks % step != 0 && ticks < 0) --steps;
    atReport[i] = anchorSequence + steps;
  }
}

// The timestamp step between the lowest and the highest sequence number of
// the voice packets, when the timestamps split that span evenly; 0 when not.
std::int64_t spanStep(const std::vector<CaptureArrival>& packets, int voiceType) {
  const CaptureArrival* lowest = nullptr;
  const CaptureArrival* highest = nullptr;
  for (const CaptureArrival& packet : packets) {
    if (packet.payloadType != voiceType) continue;
    if (lowest == nullptr || packet.sequence < lowest->sequence) lowest = &packet;
    if (highest == nullptr || packet.sequence > highest->sequence) highest = &packet;
  }
  if (lowest == nullptr || highest->sequence <= lowest->sequence) return 0;
  const std::int64_t sequences = std::int64_t{highest->sequence} - lowest->sequence;
  const auto ticks = static_cast<std::int32_t>(highest->rtpTimestamp - lowest->rtpTimestamp);
  return ticks > 0 && ticks % sequences == 0 ? ticks / sequences : 0;
}

// The loss before the first captured packet and after the last, from the
// sender's reports: the first report fixes the sequence number the sender
// began at, one after the last packet (or with the BYE) where it ended.
void lossAtEdges(const std::vector<RtcpSenderReport>& reports,
                 const std::vector<std::int64_t>& sequenceAtReport, std::int64_t firstReceived,
                 std::int64_t lastReceived, std::int64_t arrivals, CaptureStreamFigures& figures) {
  std::optional<std::int64_t> firstSent;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (reports[i].afterArrivals == 0) continue;
    firstSent = sequenceAtReport[i] - reports[i].packetCount + 1;
    break;
  }
  if (!firstSent) return;
  figures.lostBefore = std::max<std::int64_t>(0, firstReceived - *firstSent);
  const RtcpSenderReport& last = reports.back();
  if (last.afterArrivals == arrivals || last.bye) {
    const std::int64_t lastSent = *firstSent + last.packetCount - 1;
    figures.lostAfter = std::max<std::int64_t>(0, lastSent - lastReceived);
  }
}

// A capture's packets are out of order only by how late each came, a few
// places at most: moving each back into place costs one pass, where a sort
// from scratch costs many. Far apart, they are sorted from scratch after all.
template <class Less>
void sortNearlyInOrder(std::vector<CaptureArrival>& packets, Less less) {
  const std::size_t movesAllowed = 8 * packets.size() + 64;
  std::size_t moves = 0;
  for (std::size_t i = 1; i < packets.size(); ++i) {
    if (!less(packets[i], packets[i - 1])) continue;
    const CaptureArrival late = packets[i];
    std::size_t at = i;
    do {
      packets[at] = packets[at - 1];
      --at;
    } while (at > 0 && less(late, packets[at - 1]));
    packets[at] = late;
    moves += i - at;
    if (moves > movesAllowed) {
      std::sort(packets.begin(), packets.end(), less);
      return;
    }
  }
}

}  // namespace

std::optional<int> codecIdOfPayloadType(int payloadType) {
  const RtpPayloadRow* payload = findStaticPayloadType(payloadType);
  const CodecRow* codec = payload ? findCodecRating(payload->encoding) : nullptr;
  return codec ? std::optional(codec->id) : std::nullopt;
}

PreparedCaptureStream prepareCaptureStream(CaptureStream&& stream,
                                           const CaptureMediaContext& context) {
  PreparedCaptureStream prepared;
  prepared.id = std::move(stream.id);
  std::vector<CaptureArrival>& packets = stream.arrivals;
  CaptureStreamFigures& figures = prepared.figures;
  figures.duplicated = stream.duplicated;
  if (stream.clockBackwardsAt > 0) {
    figures.warnings.push_back({stream.clockBackwardsAt,
                                "the capture clock runs backwards; its delays are from "
                                "the capture's order"});
  }
  if (packets.empty()) return prepared;
  const auto arrivalCount = static_cast<std::int64_t>(packets.size());

  std::array<std::int64_t, 128> typeCounts{};
  for (const CaptureArrival& packet : packets) ++typeCounts[packet.payloadType & 0x7Fu];
  std::array<MediaDescription, 128> media;
  for (std::size_t type = 0; type < 128; ++type) {
    if (typeCounts[type] > 0) {
      media[type] = describePayloadType(prepared.id, static_cast<int>(type), context.sdp,
                                        context.payloadTypes);
    }
  }
  const int voiceType = voicePayloadType(typeCounts, media);
  prepared.id.payloadType = voiceType;
  prepared.media = media[static_cast<std::size_t>(voiceType)];
  const std::int64_t clockHz =
      prepared.media.clockHz > 0 ? prepared.media.clockHz : kFallbackClockHz;

  // In arrival order: extend sequence numbers and timestamps, replace the
  // arrival time by the transit time, and follow the RFC 3550 jitter; events
  // and comfort noise only take their sequence numbers.
  const std::int64_t firstSequence = packets[0].sequence;
  std::int64_t highest = firstSequence;  // extended
  // Per sequence step, learnt from the stream: 20 ms at 8 kHz until then.
  std::int32_t timestampStep = static_cast<std::int32_t>(static_cast<double>(clockHz) /
                                                         packetsPerSecond(kClassicPacketInterval));
  std::unordered_map<std::int32_t, std::int64_t> steps;  // timestamp step: how often
  // The step repeats packet after packet: counted here until it changes.
  std::int32_t runStep = 0;
  std::int64_t runCount = 0;
  const auto countRun = [&] {
    if (runCount > 0) steps[runStep] += runCount;
    runCount = 0;
  };
  bool gapStepLearnt = false;
  bool voiceSeen = false;
  std::uint32_t highestTimestamp = packets[0].rtpTimestamp;
  std::int64_t previousVoiceSequence = 0;
  std::uint32_t previousTimestamp = 0;
  std::int64_t extendedTimestamp = 0;
  std::int64_t segmentOffsetNs = 0;
  std::int64_t previousTransit = 0;
  std::int64_t sequenceShift = 0;  // added at each restart, so segments follow on
  double jitterNs = 0;
  double maxJitterNs = 0;
  figures.segments = 1;
  std::vector<std::int64_t> highestAtReport(stream.rtcp.senderReports.size(), 0);
  std::size_t nextReport = 0;
  const auto noteReports = [&](std::int64_t arrivalsSoFar) {
    while (nextReport < stream.rtcp.senderReports.size() &&
           stream.rtcp.senderReports[nextReport].afterArrivals <= arrivalsSoFar) {
      highestAtReport[nextReport++] = highest - sequenceShift;
    }
  };
  const std::int64_t segmentJump = kSegmentJumpSeconds * clockHz;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    noteReports(static_cast<std::int64_t>(i));
    CaptureArrival& packet = packets[i];
    const bool voice = packet.payloadType == voiceType;
    std::int64_t extended = firstSequence;
    bool newSegment = false;
    if (i > 0) {
      // The nearer way round the 16-bit cycle.
      const auto step =
          static_cast<std::int16_t>(packet.sequence - ((highest - sequenceShift) & 0xFFFF));
      const bool large = step >= kMaxDropout || step <= -kMaxMisorder;
      // A long gap or a late packet keeps its timestamp in step with its
      // sequence number; a sender that restarts its sequence does not.
      const auto timestampMove = static_cast<std::int32_t>(packet.rtpTimestamp - highestTimestamp);
      // In 64 bits: a learned step of a forged stream times the sequence
      // step can pass the 32 bits of either.
      const bool inStep = voice && voiceSeen && step != 0 &&
                          std::int64_t{timestampMove} == std::int64_t{step} * timestampStep;
      if (large && !inStep) {
        if (!figures.restart) {
          figures.restart =
              CaptureSequenceRestart{static_cast<std::int64_t>(i) + 1,
                                     static_cast<std::uint32_t>(highest & 0xFFFF), packet.sequence};
        }
        // The new sequence follows on from the old: nothing is lost between.
        sequenceShift = highest + 1 - packet.sequence;
        extended = highest + 1;
        newSegment = true;
      } else {
        extended = highest + step;
        if (step < 0) ++figures.outOfOrder;
      }
      if (extended > highest) {
        highest = extended;
        if (voice) highestTimestamp = packet.rtpTimestamp;
      }
    } else {
      sequenceShift = 0;
    }
    packet.sequence = static_cast<std::uint32_t>(extended - firstSequence + kSequenceOffset);
    if (!voice) {
      const MediaDescription& other = media[packet.payloadType & 0x7Fu];
      if (other.isEvent()) ++figures.eventPackets;
      if (other.isComfortNoise()) ++figures.comfortNoisePackets;
      if (newSegment) ++figures.segments;
      continue;
    }

    // Timestamps wrap too; a step is read as the nearer of the two ways.
    const auto timestampMove = static_cast<std::int32_t>(packet.rtpTimestamp - previousTimestamp);
    if (voiceSeen) {
      const std::int64_t sequenceStep = extended - previousVoiceSequence;
      // A jump the lost packets between do not explain.
      const std::int64_t unexplained =
          std::int64_t{timestampMove} - sequenceStep * std::int64_t{timestampStep};
      if (!newSegment && sequenceStep > 0 && (timestampMove < 0 || unexplained > segmentJump)) {
        newSegment = true;
      }
      if (!newSegment && sequenceStep == 1 && timestampMove > 0) {
        if (timestampMove != runStep) {
          countRun();
          runStep = timestampMove;
        }
        ++runCount;
        timestampStep = timestampMove;
      } else if (!newSegment && steps.empty() && runCount == 0 && sequenceStep > 1 &&
                 timestampMove > 0 && timestampMove % sequenceStep == 0 &&
                 (!gapStepLearnt || timestampMove / sequenceStep < timestampStep)) {
        // No two packets in a row yet (every other one late, or lost): a gap
        // gives the step, the smallest one since silence only adds time.
        timestampStep = static_cast<std::int32_t>(timestampMove / sequenceStep);
        gapStepLearnt = true;
      }
      extendedTimestamp += timestampMove;
    }
    // Only the timestamps and sequence numbers start a segment: a delay that
    // grows by seconds with both in step is the network's, and is rated.
    std::int64_t transit = heldDifference(
        heldDifference(packet.arrivalNs, ticksToNs(extendedTimestamp, clockHz)), segmentOffsetNs);
    if (newSegment && voiceSeen) {
      ++figures.segments;
      // The delay reference restarts: the first packet of a segment is as
      // late as the last of the one before.
      segmentOffsetNs = heldSum(segmentOffsetNs, heldDifference(transit, previousTransit));
      transit = previousTransit;
    } else if (voiceSeen) {
      const double d = std::fabs(nsAbove(transit, previousTransit));
      jitterNs += (d - jitterNs) / 16;
      // Dividing keeps the order: the largest in ns gives the largest in ms.
      maxJitterNs = std::max(maxJitterNs, jitterNs);
    }
    previousTimestamp = packet.rtpTimestamp;
    previousVoiceSequence = extended;
    previousTransit = transit;
    voiceSeen = true;
    packet.arrivalNs = transit;
  }
  noteReports(static_cast<std::int64_t>(packets.size()));
  countRun();
  figures.maxJitterMs = maxJitterNs / kNsPerMs;
  // Without the stream's clock its timestamps say nothing of jitter.
  figures.jitterMs = prepared.media.clockHz > 0 ? jitterNs / kNsPerMs : 0;
  if (prepared.media.clockHz <= 0) figures.maxJitterMs = 0;
  if (!steps.empty() && prepared.media.clockHz > 0) {
    const auto most =
        std::max_element(steps.begin(), steps.end(), [](const auto& a, const auto& b) {
          return a.second != b.second ? a.second < b.second : a.first > b.first;
        });
    prepared.packetIntervalMs =
        static_cast<double>(most->first) * 1000.0 / static_cast<double>(clockHz);
    if (!stream.rtcp.senderReports.empty() && !figures.restart) {
      sequenceAtReports(stream.rtcp.senderReports, packets, voiceType, most->first, firstSequence,
                        highestAtReport);
    }
  } else {
    // No two packets in a row arrived to learn the step from (a short call
    // that lost most of its packets): the span of the stream gives it when
    // its timestamps split it evenly.
    const std::int64_t step = spanStep(packets, voiceType);
    if (prepared.media.ptimeMs) {
      prepared.packetIntervalMs = prepared.media.ptimeMs;
    } else if (step > 0 && prepared.media.clockHz > 0) {
      prepared.packetIntervalMs = static_cast<double>(step) * 1000.0 / static_cast<double>(clockHz);
    }
    if (step > 0 && !stream.rtcp.senderReports.empty() && !figures.restart) {
      sequenceAtReports(stream.rtcp.senderReports, packets, voiceType, step, firstSequence,
                        highestAtReport);
    }
  }

  // Copies of a packet carry its timestamp, so the earlier transit is the
  // earlier arrival: the copy a receiver plays comes first. No stable sort,
  // which would take a buffer as large again.
  const auto bySequence = [](const CaptureArrival& a, const CaptureArrival& b) {
    return a.sequence != b.sequence ? a.sequence < b.sequence : a.arrivalNs < b.arrivalNs;
  };
  sortNearlyInOrder(packets, bySequence);
  const auto last = std::unique(
      packets.begin(), packets.end(),
      [](const CaptureArrival& a, const CaptureArrival& b) { return a.sequence == b.sequence; });
  figures.duplicated += static_cast<std::int64_t>(packets.end() - last);
  packets.erase(last, packets.end());

  figures.received = static_cast<std::int64_t>(packets.size());
  const std::int64_t firstReceived =
      std::int64_t{packets.front().sequence} - kSequenceOffset + firstSequence;
  const std::int64_t lastReceived =
      std::int64_t{packets.back().sequence} - kSequenceOffset + firstSequence;
  // Report positions are in the sender's numbering, before any restart's shift.
  if (!stream.rtcp.senderReports.empty() && !figures.restart) {
    lossAtEdges(stream.rtcp.senderReports, highestAtReport, firstReceived, lastReceived,
                arrivalCount, figures);
  }
  figures.expected = lastReceived - firstReceived + 1 + figures.lostBefore.value_or(0) +
                     figures.lostAfter.value_or(0);
  figures.lost = figures.expected - figures.received;
  if (!stream.rtcp.senderReports.empty() || stream.rtcp.receiverReport) {
    CaptureRtcpFigures rtcp;
    rtcp.senderReports = static_cast<std::int64_t>(stream.rtcp.senderReports.size());
    rtcp.receiverReports = stream.rtcp.receiverReports;
    if (!stream.rtcp.senderReports.empty()) {
      rtcp.senderPackets = stream.rtcp.senderReports.back().packetCount;
      rtcp.senderOctets = stream.rtcp.senderReports.back().octetCount;
    }
    if (const auto& report = stream.rtcp.receiverReport) {
      rtcp.fractionLost = report->fractionLost;
      rtcp.cumulativeLost = report->cumulativeLost;
      rtcp.jitterMs =
          static_cast<double>(report->jitterTicks) * 1000.0 / static_cast<double>(clockHz);
    }
    figures.rtcp = rtcp;
  }

  std::int64_t low = std::numeric_limits<std::int64_t>::max();
  std::int64_t high = std::numeric_limits<std::int64_t>::min();
  std::int64_t voiceCount = 0;
  for (const CaptureArrival& packet : packets) {
    if (packet.payloadType != voiceType) continue;
    ++voiceCount;
    low = std::min(low, packet.arrivalNs);
    high = std::max(high, packet.arrivalNs);
  }
  const auto above = [&](std::int64_t transit) { return nsAbove(transit, low); };
  double sum = 0;
  for (const CaptureArrival& packet : packets) {
    if (packet.payloadType == voiceType) sum += above(packet.arrivalNs);
  }
  figures.delayMinMs = 0;
  // A stream whose voice was all set aside has no delays at all.
  if (voiceCount > 0) {
    prepared.minimumTransitNs = low;
    figures.delayMeanMs = sum / static_cast<double>(voiceCount) / kNsPerMs;
    figures.delayP95Ms =
        above(transitsAtRanks<1>(packets,
                                 [&](std::size_t i) { return packets[i].payloadType == voiceType; },
                                 voiceCount, low, high, {95})[0]) /
        kNsPerMs;
    figures.delayMaxMs = above(high) / kNsPerMs;
  }
  prepared.packets = std::move(packets);
  return prepared;
}

std::optional<std::string> captureNotRatedReason(const PreparedCaptureStream& stream,
                                                 const CaptureRatingOptions& options) {
  const MediaDescription& media = stream.media;
  const std::string type = std::to_string(stream.id.payloadType);
  if (stream.packets.empty()) return "no packets";
  if (media.isEvent()) return "telephone events only, no voice";
  if (media.isComfortNoise()) return "comfort noise only, no voice";
  if (!media.known() || media.clockHz <= 0) {
    return "payload type " + type + " is named by no SDP in the capture; give --payload-type " +
           type + "=ENCODING/CLOCK to name it";
  }
  if (media.media == RtpMedia::kVideo) return "video (" + media.encoding + ")";
  if (options.codecId) return std::nullopt;
  if (findCodecRating(media.encoding) == nullptr) {
    std::string names;
    for (const CodecRow& row : kCodecTable) {
      names += (names.empty() ? "" : ", ") + std::string(row.text);
    }
    return media.encoding +
           ": no impairment constants; give --set codectype=... to rate it as one of " + names;
  }
  return std::nullopt;
}

RatedStream rateCaptureStream(const PreparedCaptureStream& stream,
                              const CaptureRatingOptions& options, PacketObserver* observer,
                              DelayBudgetRecorder* delayRecorder) {
  RatedStream rated;
  rated.id = stream.id;
  rated.media = stream.media;
  rated.packetIntervalMs = stream.packetIntervalMs;
  rated.capture = stream.figures;
  rated.notRated = captureNotRatedReason(stream, options);
  const double base = options.baseDelayMs;
  rated.capture.delayMinMs += base;
  rated.capture.delayMeanMs += base;
  rated.capture.delayP95Ms += base;
  rated.capture.delayMaxMs += base;
  if (rated.notRated) return rated;

  const CodecRow& codec = codecOf(stream, options);
  const std::vector<CaptureArrival>& packets = stream.packets;
  const int voiceType = stream.id.payloadType;
  const auto delayOf = [&](const CaptureArrival& packet) {
    return base + nsAbove(packet.arrivalNs, stream.minimumTransitNs) / kNsPerMs;
  };
  const auto firstVoice =
      std::find_if(packets.begin(), packets.end(),
                   [&](const CaptureArrival& a) { return a.payloadType == voiceType; });
  const double nominal =
      options.nominalDelayMs.value_or(firstVoice == packets.end() ? base : delayOf(*firstVoice));

  rated.codecId = codec.id;
  rated.codecName = std::string(codec.text);
  // The capture's own edges when the sender reported them, else the caller's.
  const std::int64_t lostBefore = stream.figures.lostBefore.value_or(options.lostBeforeFirst);
  const std::int64_t lostAfter = stream.figures.lostAfter.value_or(options.lostAfterLast);
  rated.parameters = parametersOf(codec, options, nominal, stream.packetIntervalMs);
  const RunParameters& p = rated.parameters;

  JitterBufferEmulator jitterBuffer(p.bufferSize, p.earlyThreshold, p.lateThreshold,
                                    p.nominalDelay);
  PacketMetrics metrics(p, true, delayRecorder);
  PacketCounters counters;
  // Which packets were played, for the delay figures.
  std::vector<bool> played(options.delayFigures ? packets.size() : 0);
  if (observer != nullptr) observer->runStarts(p);

  // A second mark at each whole second of packets played or lost.
  std::int64_t index = 0;
  const auto emit = [&](const PacketOutcome& packet) {
    const double runningR = metrics.record(packet);
    if (observer != nullptr) observer->observe(packet, runningR);
  };
  const auto emitLost = [&] {
    ++index;
    ++counters.lostCount;
    PacketOutcome lost{.index = index, .fate = PacketFate::kLost};
    lost.startsSecond = startsSecond(index, p.packetInterval);
    lost.queueingDelay = kLostQueueingDelayMs;
    lost.loggedDelay = p.fixedDelay + kLostQueueingDelayMs + p.codecDelay + p.jitterBufferDelay;
    emit(lost);
  };
  for (std::int64_t i = 0; i < lostBefore; ++i) emitLost();
  // Events and comfort noise take their sequence numbers and play nothing.
  std::int64_t nextSequence = packets.empty() ? 0 : std::int64_t{packets.front().sequence};
  for (std::size_t at = 0; at < packets.size(); ++at) {
    const CaptureArrival& arrival = packets[at];
    // The packets missing before this one, each lost.
    for (; nextSequence < arrival.sequence; ++nextSequence) emitLost();
    nextSequence = std::int64_t{arrival.sequence} + 1;
    if (arrival.payloadType != voiceType) continue;
    ++index;
    const double networkDelay = delayOf(arrival);
    PacketOutcome packet{.index = index};
    packet.startsSecond = startsSecond(index, p.packetInterval);
    if (jitterBuffer.receive(index, networkDelay)) {
      packet.fate = PacketFate::kDiscarded;
      ++counters.discardedCount;
    } else {
      ++counters.playedCount;
      if (options.delayFigures) played[at] = true;
    }
    packet.pathVariationMs = networkDelay - base;
    packet.queueingDelay = packet.pathVariationMs;
    packet.networkDelay = networkDelay;
    packet.loggedDelay = networkDelay + p.codecDelay + p.jitterBufferDelay;
    emit(packet);
  }
  for (std::int64_t i = 0; i < lostAfter; ++i) emitLost();

  rated.summary.packets = counters.packets();
  rated.summary.results = metrics.finish(jitterBuffer, counters);
  if (!options.delayFigures) {
    rated.summary.delay = metrics.delayFigures();
  } else if (counters.playedCount > 0) {
    rated.summary.delay = playedDelayFigures(packets, played, stream.minimumTransitNs, base, p);
  }
  // The standard rating as a run computes it; no loss budget, since the
  // capture does not say where its lost packets went.
  rated.summary.planning = metrics.standardRatingOnly();
  return rated;
}

}  // namespace linkwright
