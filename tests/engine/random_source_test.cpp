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
    ASSERT_EQ(static_cast<double>(draw), static_cast<double>(x >> 8) / 16777216.0);
    ASSERT_LT(draw, 1.0f);
  }
}

TEST(RandomSource, SeedSelectsAnotherSequence) {
  RandomSource seeded(42);
  std::mt19937 engine(42);
  EXPECT_EQ(static_cast<double>(seeded.draw()), static_cast<double>(engine() >> 8) / 16777216.0);
}

}  // namespace
}  // namespace linkwright
