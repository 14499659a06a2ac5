#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "engine/random_source.h"
#include "output/canvas_geometry.h"
#include "output/null_canvas.h"
#include "output/packet_log.h"
#include "output/plot_call_length.h"
#include "run/run_simulation.h"
#include "support/recording_result_fields.h"

namespace {

// Every allocation of this test program goes through here, so a test can
// count the ones made while a stretch of code runs. Atomic, as the study
// tests in the same program allocate on several threads.
std::atomic<std::size_t> allocationCount = 0;

void* allocate(std::size_t size) {
  ++allocationCount;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
// The library's temporary buffers (std::stable_sort's) come from the
// nothrow forms, and are given back through the deletes below: all must be
// ours, or a sanitizer's new meets our free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocationCount;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++allocationCount;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace linkwright {
namespace {

// Counts the allocations made between the end of the first packet and the
// end of the last.
class AllocationsBetweenPackets : public PacketObserver {
 public:
  void observe(const PacketOutcome& packet, double /*runningR*/) override {
    if (packet.index == 1) countAtFirst = allocationCount;
    countAtLast = allocationCount;
  }
  std::size_t countAtFirst = 0;
  std::size_t countAtLast = 0;
};

TEST(PacketLoop, AllocatesNothingPerPacket) {
  // A busy path: congestion, losses, discards, flaps and failures all occur.
  Scenario scenario;
  scenario.localLanType = ListSetting::entry(kLanTypes, 3);
  scenario.localLanOccupancyPct = "4";
  scenario.localAccessOccupancyPct = "50";
  scenario.remoteAccessOccupancyPct = "50";
  scenario.remoteLanDuplexMismatch = true;
  scenario.coreLossPct = "2";
  scenario.routeFlapStep = ListSetting::entry(kRouteFlapSizes, 2);
  scenario.routeFlapIntervalS = "5";
  scenario.linkFailureDuration = ListSetting::entry(kLinkFailureDurations, 2);
  scenario.linkFailureIntervalS = "10";
  scenario.jitterBuffer = ListSetting::entry(kJitterBufferSizes, 1);

  RandomSource random;
  NullPacketLog log;
  NullCanvas delayCanvas(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips);
  NullCanvas qualityCanvas(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips);
  testing::RecordingResultFields fields;
  AllocationsBetweenPackets counter;
  RunOutputs outputs{log, delayCanvas, qualityCanvas, fields, '.', &counter};
  const RunSummary summary =
      runSimulation(scenario, classicCallLength(scenario.zoom), random, outputs);

  ASSERT_EQ(summary.packets, 2055);
  EXPECT_GT(summary.results.counters.lostCount, 0);
  EXPECT_GT(summary.results.counters.discardedCount, 0);
  EXPECT_EQ(counter.countAtLast - counter.countAtFirst, 0u);
}

}  // namespace
}  // namespace linkwright
