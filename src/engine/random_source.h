#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

namespace linkwright {

// A model feature's own stream of uniform draws in [0, 1), single precision,
// as RandomSource draws them. Features added to the model draw from one of
// these, never from the legacy sequence, so adding one moves no number that
// the model gave before.
class RandomSubstream {
 public:
  explicit RandomSubstream(std::seed_seq& seeds) : engine_(seeds) {}
  float draw() { return static_cast<float>(engine_() >> 8) * 0x1p-24f; }

 private:
  std::mt19937 engine_;
};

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

  // The stream of the feature called `feature` for a run that starts at this
  // position: derived from the next outputs of the sequence (so from the
  // seed and the runs before) and the feature's name, without moving the
  // sequence. The same position and name give the same stream.
  RandomSubstream substream(std::string_view feature) const {
    std::mt19937 ahead = engine_;
    std::array<std::uint32_t, 6> words{};
    for (std::size_t i = 0; i < 4; ++i) words[i] = static_cast<std::uint32_t>(ahead());
    // FNV-1a of the name, as two 32-bit words.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : feature) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    words[4] = static_cast<std::uint32_t>(hash);
    words[5] = static_cast<std::uint32_t>(hash >> 32);
    std::seed_seq seeds(words.begin(), words.end());
    return RandomSubstream(seeds);
  }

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
