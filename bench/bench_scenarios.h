#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "scenario/scenario.h"
#include "scenario/settings_layer.h"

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
  static constexpr std::pair<std::string_view, std::string_view> kSettings[] = {
      {"LocalLan", "10BaseT Hub"}, {"RemoteLAN", "10BaseT Hub"}, {"LocalLanOccup", "30"},
      {"RemoteLanOccup", "30"},    {"LocalAccOccup", "50"},      {"RemoteAccOccup", "50"},
      {"LocalDuplex", "1"},        {"RemoteDuplex", "1"},        {"CoreLossRate", "5"},
      {"routeflap", "50mS"},       {"routeflapinterval", "5"},   {"linkfail", "300mS"},
      {"linkfailinterval", "10"},  {"codectype", "G.729A"},      {"jitterbuff", "20mS"},
  };
  Scenario s;
  for (const auto& [name, text] : kSettings) setSettingText(s, name, text);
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
