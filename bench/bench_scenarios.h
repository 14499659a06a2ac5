#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "scenario/catalogue.h"
#include "scenario/scenario.h"

namespace linkwright::bench {

// The window's opening values at a given zoom.
inline Scenario openingScenario(int hscale) {
  Scenario scenario;
  scenario.zoom = hscale;
  return scenario;
}

// A busy path: hub LANs, loaded access links without QoS, duplex mismatches,
// core loss, route flaps and link failures.
inline Scenario congestedScenario(int hscale) {
  Scenario s;
  s.localLanType = ListSetting::entry(kLanTypes, 3);  // "10BaseT Hub"
  s.remoteLanType = ListSetting::entry(kLanTypes, 3);
  s.localLanOccupancyPct = "30";
  s.remoteLanOccupancyPct = "30";
  s.localAccessOccupancyPct = "50";
  s.remoteAccessOccupancyPct = "50";
  s.localLanDuplexMismatch = true;
  s.remoteLanDuplexMismatch = true;
  s.coreLossPct = "5";
  s.routeFlapStep = ListSetting::entry(kRouteFlapSizes, 2);  // "50mS"
  s.routeFlapIntervalS = "5";
  s.linkFailureDuration = ListSetting::entry(kLinkFailureDurations, 2);  // "300mS"
  s.linkFailureIntervalS = "10";
  s.codec = ListSetting::entry(kCodecs, 2);                    // "G.729A"
  s.jitterBuffer = ListSetting::entry(kJitterBufferSizes, 1);  // "20mS"
  s.zoom = hscale;
  return s;
}

// The scenario of a benchmark's {congested, hscale} arguments.
inline Scenario scenarioFor(std::int64_t congested, std::int64_t hscale) {
  const int zoom = static_cast<int>(hscale);
  return congested != 0 ? congestedScenario(zoom) : openingScenario(zoom);
}

// Arguments {congested, hscale}: opening and congested paths at the finest
// zoom (51,375 packets) and the opening zoom (2,055 packets).
inline void scenarioArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"congested", "hscale"});
  for (const std::int64_t congested : {0, 1}) {
    for (const std::int64_t hscale : {2, 50}) b->Args({congested, hscale});
  }
}

// The window's delay and call-quality canvases, inner sizes in twips.

}  // namespace linkwright::bench
