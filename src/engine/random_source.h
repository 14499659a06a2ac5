#pragma once

#include <cstdint>
#include <random>

namespace linkwright {

// The program's one generator of uniform draws in [0, 1), single precision.
// Created once by the front end: its position carries over from run to run, so
// the same runs after start-up give the same results. Only a front end's own
// command restarts the sequence.
class RandomSource {
 public:
  RandomSource() = default;  // std::mt19937's default state (seed 5489)
  explicit RandomSource(std::uint32_t seed) : engine_(seed) {}
  RandomSource& operator=(const RandomSource&) = delete;

  // A second source that goes on from this one's position, for replaying a
  // run exactly; the program's own source is never copied by accident.
  RandomSource snapshot() const { return RandomSource(*this); }

  // One 32-bit output; its top 24 bits, exact in a float and always below 1.
  float draw() { return static_cast<float>(engine_() >> 8) * 0x1p-24f; }

  // Restarts the sequence as RandomSource(seed) begins it.
  void reseed(std::uint32_t seed) { engine_.seed(seed); }
  // Restarts the sequence as at start-up.
  void reset() { engine_ = std::mt19937(); }

 private:
  RandomSource(const RandomSource&) = default;

  std::mt19937 engine_;
};

// A source of draws behind a virtual call, for tests that script the draws.
// The engine is a template over its source, instantiated for RandomSource and
// for this interface, so the program's own runs pay no virtual call per draw.
class DrawSource {
 public:
  virtual ~DrawSource() = default;
  virtual float draw() = 0;
};

}  // namespace linkwright
