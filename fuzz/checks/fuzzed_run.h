#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "scenario/scenario.h"

namespace linkwright::fuzz {

// A run's settings, plot width and seed decoded from fuzzer bytes. Short
// inputs still give a complete scenario: missing bytes read as 0.
struct FuzzedRun {
  Scenario scenario;
  float plotWidthTwips = 1000;
  std::uint32_t seed = 0;
};

FuzzedRun decodeFuzzedRun(std::span<const std::uint8_t> bytes);

// Decodes the bytes, runs the call and checks its invariants; returns the
// first broken property, or "".
std::string checkFuzzedRun(std::span<const std::uint8_t> bytes);

}  // namespace linkwright::fuzz
