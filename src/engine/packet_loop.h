#pragma once

#include <cstdint>

#include "engine/duplex_mismatch_loss.h"
#include "engine/jitter_buffer_emulator.h"
#include "engine/packet_outcome.h"
#include "engine/run_set_up.h"

namespace linkwright {

// A lost packet is charged this queueing delay in the log and on the plot.
inline constexpr double kLostQueueingDelayMs = -1000;

// Runs every packet of a call through the path and the jitter buffer, in the
// fixed order of draws, and hands each classified packet to
// `sink(const PacketOutcome&)` before the next one starts. The sink is a
// template parameter so that a run pays no indirect call per packet for it.
// Returns the counts of the packets' fates.
template <typename Random, typename Sink>
PacketCounters runPacketLoop(RunSetUp& setUp, Random& random, JitterBufferEmulator& jitterBuffer,
                             Sink&& sink) {
  const RunParameters& p = setUp.parameters;
  PacketCounters counters;
  double previousQueueingDelayMs = 0;
  const double intervalMs = p.packetInterval.count();

  // Compared as doubles: packetCount may be fractional, negative or beyond
  // any integer range.
  const double packetCount = p.packetCount;
  for (std::int64_t index = 1; static_cast<double>(index) <= packetCount; ++index) {
    // Every stage that loses the packet leaves its bit; the packet is lost
    // when any bit is left.
    LossStageMask stages = 0;
    const auto lostAt = [&stages](bool lostHere, LossStage stage) {
      if (lostHere) stages |= lossStageBit(stage);
    };
    const SegmentStep localLan = setUp.localLan.advance(random);
    lostAt(localLan.lost, LossStage::kLocalLan);
    lostAt(duplexMismatchLoss(p.localDuplexMismatch, random), LossStage::kLocalDuplexMismatch);
    const SegmentStep localAccess = setUp.localAccess.advance(random);
    lostAt(localAccess.lost, LossStage::kLocalAccess);

    const CoreStep core = setUp.core.advance(random);
    lostAt(core.randomLoss, LossStage::kCoreRandomLoss);
    lostAt(core.linkFailure, LossStage::kCoreLinkFailure);
    // The packet that ends an outage gets through whatever came before it.
    if (core.verdict == CoreVerdict::kThroughOutage) stages = 0;

    const SegmentStep remoteAccess = setUp.remoteAccess.advance(random);
    lostAt(remoteAccess.lost, LossStage::kRemoteAccess);
    const SegmentStep remoteLan = setUp.remoteLan.advance(random);
    lostAt(remoteLan.lost, LossStage::kRemoteLan);
    lostAt(duplexMismatchLoss(p.remoteDuplexMismatch, random), LossStage::kRemoteDuplexMismatch);
    const bool lost = stages != 0;

    const float r = random.draw();
    const double pathVariationMs = static_cast<double>(3.0f * r);
    const double queueingSum = localLan.delayMs + localAccess.delayMs + remoteAccess.delayMs +
                               remoteLan.delayMs + pathVariationMs;
    double queueingDelay = queueingSum;
    // Queues drain by at most one packet interval: no packet overtakes the
    // one sent before it.
    if (queueingDelay < previousQueueingDelayMs - intervalMs) {
      queueingDelay = previousQueueingDelayMs - intervalMs;
    }
    const double drainHoldMs = queueingDelay - queueingSum;
    previousQueueingDelayMs = queueingDelay;

    const double coreJitter = setUp.core.jitterMs(random);
    PacketFate fate = PacketFate::kPlayed;
    DiscardReason discardReason = DiscardReason::kNone;
    double networkDelay = 0;
    if (lost) {
      fate = PacketFate::kLost;
      ++counters.lostCount;
      queueingDelay = kLostQueueingDelayMs;
    } else {
      networkDelay = queueingDelay + core.flapOffsetMs + p.fixedDelay + coreJitter;
      discardReason = jitterBuffer.receiveWithReason(index, networkDelay);
      if (discardReason != DiscardReason::kNone) {
        fate = PacketFate::kDiscarded;
        ++counters.discardedCount;
      } else {
        ++counters.playedCount;
      }
    }
    // Built whole once the packet is classified, so that its parts can stay
    // in registers until then.
    const PacketOutcome packet{
        .index = index,
        .fate = fate,
        .startsSecond = startsSecond(index, p.packetInterval),
        .lossStages = stages,
        .discardReason = discardReason,
        .localLanMs = localLan.delayMs,
        .localAccessMs = localAccess.delayMs,
        .remoteAccessMs = remoteAccess.delayMs,
        .remoteLanMs = remoteLan.delayMs,
        .pathVariationMs = pathVariationMs,
        .drainHoldMs = drainHoldMs,
        .queueingDelay = queueingDelay,
        .flapOffset = core.flapOffsetMs,
        .coreJitter = coreJitter,
        .networkDelay = networkDelay,
        .loggedDelay = p.fixedDelay + queueingDelay + coreJitter + core.flapOffsetMs +
                       p.codecDelay + p.jitterBufferDelay,
    };
    sink(packet);
  }
  return counters;
}

}  // namespace linkwright
