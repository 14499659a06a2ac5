#include "metrics/burst_ratio_counter.h"

#include <gtest/gtest.h>

#include <string_view>

namespace linkwright {
namespace {

// Sequences written as text: '.' a good packet, 'x' an impaired one.
struct BurstCase {
  std::string_view packets;
  double burstR;
};

constexpr BurstCase kCases[] = {
    {"", 1},
    {"....", 1},
    {"xxxx", 1},
    // Alternating: p = 2/2, q = 1/2, below 1.
    {".x.x", 2.0 / 3},
    // good 6, of them 1 followed by x: p = 1/6; impaired 2, 1 followed by .: q = 1/2.
    {"...xx...", 1.5},
    // p = 1/4, q = 0 (the run ends impaired): BurstR 4.
    {"....xxxx", 4},
    // A first impaired packet follows nothing: p = 0/2, q = 1/1.
    {"x..", 1},
    // p = 2/6, q = 2/4.
    {"..xx..xx..", 1.2},
    // p = 1/3, q = 0/1.
    {"...x", 3},
};

TEST(BurstRatioCounterTest, ComputesBurstRatioOfSequences) {
  for (const BurstCase& c : kCases) {
    SCOPED_TRACE(c.packets);
    BurstRatioCounter counter;
    for (const char packet : c.packets) counter.recordPacket(packet == 'x');
    EXPECT_DOUBLE_EQ(counter.burstRatio(), c.burstR);
  }
}

}  // namespace
}  // namespace linkwright
