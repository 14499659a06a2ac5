/*
 * Tests RandomSource: each draw is one std::mt19937 output cut to its top 24 bits and scaled into
 * [0, 1). The default state must reproduce a recorded vector file. Named substreams are fixed by
 * the name and the source's position, and taking one leaves the main sequence unchanged.
 */
#include "engine/random_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace linkwright {
namespace {

std::vector<double> firstDrawsFromVectors() {
  std::ifstream file(LINKWRIGHT_TEST_DATA_DIR "/vectors/first-draws.txt");
  std::vector<double> draws;
  std::string line;
  while (std::getline(file, line)) {
    // Blank lines and '#' lines are skipped. A missing file yields no draws, which fails the size
    // check.
    if (line.empty() || line[0] == '#') continue;
    draws.push_back(std::stod(line));
  }
  return draws;
}

TEST(RandomSource, DefaultStateGivesTheRecordedFirstDraws) {
  const std::vector<double> expected = firstDrawsFromVectors();
  ASSERT_EQ(expected.size(), 20u);
  RandomSource random;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("draw " + std::to_string(i + 1));
    // The recorded values are the floats' exact decimals.
    EXPECT_EQ(static_cast<double>(random.draw()), expected[i]);
  }
}

TEST(RandomSource, DrawIsTheTopTwentyFourBitsOfOneOutput) {
  std::mt19937 engine;
  RandomSource random;
  for (int i = 0; i < 1000; ++i) {
    const auto x = static_cast<std::uint32_t>(engine());
    const float draw = random.draw();
    // 24 bits fit a float's significand, so dividing by 2^24 is exact; the largest draw is (2^24 −
    // 1)/2^24.
    ASSERT_EQ(static_cast<double>(draw), static_cast<double>(x >> 8) / 16777216.0);
    ASSERT_LT(draw, 1.0f);
  }
}

TEST(RandomSource, SeedSelectsAnotherSequence) {
  RandomSource seeded(42);
  std::mt19937 engine(42);
  EXPECT_EQ(static_cast<double>(seeded.draw()), static_cast<double>(engine() >> 8) / 16777216.0);
}

// The substream is taken by value, so the draws advance only this copy.
std::vector<float> drawsOf(RandomSubstream stream, int count) {
  std::vector<float> draws;
  for (int i = 0; i < count; ++i) draws.push_back(stream.draw());
  return draws;
}

TEST(RandomSubstream, LeavesTheLegacySequenceWhereItWas) {
  RandomSource used(42);
  RandomSource untouched(42);
  used.draw();
  untouched.draw();
  const RandomSubstream stream = used.substream("feature");
  (void)stream;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(used.draw(), untouched.draw()) << "draw " << i;
}

TEST(RandomSubstream, IsFixedByThePositionAndTheName) {
  RandomSource first(7);
  RandomSource second(7);
  EXPECT_EQ(drawsOf(first.substream("loss"), 50), drawsOf(second.substream("loss"), 50));
  EXPECT_NE(drawsOf(first.substream("loss"), 50), drawsOf(first.substream("delay"), 50));
  // A later run starts at a later position, and gets another stream.
  second.draw();
  EXPECT_NE(drawsOf(first.substream("loss"), 50), drawsOf(second.substream("loss"), 50));
  for (const float draw : drawsOf(first.substream("loss"), 1000)) {
    ASSERT_GE(draw, 0.0f);
    ASSERT_LT(draw, 1.0f);
  }
}

}  // namespace
}  // namespace linkwright
