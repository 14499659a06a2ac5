/*
 * Checks standardRating against reference points in which each intermediate impairment term, R and
 * MOS are matched to 1e-9, and checks standardMosFromR from below 0 to above 100. Each case passes
 * the five inputs Ta, Ppl, BurstR, Ie and Bpl in one braced argument and reads back a
 * StandardRating that echoes the inputs and carries idte, idle, idd, ieEff, r and mos.
 */
#include "metrics/standard_rating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace linkwright {
namespace {

// Reference values worked out by hand from G.107's formulas, outside this
// code: Ta, Ppl, BurstR, Ie, Bpl and then the terms, R and MOS.
struct RatingCase {
  // Inputs in the order the braced argument of standardRating takes them.
  double taMs, ppl, burstR, ie, bpl;
  // Expected terms, given to ten decimal places.
  double idte, idle, idd, ieEff, r, mos;
};

// In the rows with Ppl 0, ieEff equals Ie (0, or 11 in the Ta 600 row). idd is 0 up to Ta 100 and
// positive from Ta 150. Only the talker echo and listener echo terms change with Ta alone in the
// first three rows.
constexpr RatingCase kCases[] = {
    {0, 0, 1, 0, 4.3, 0, 0.1490458798, 0, 0, 93.2109541202, 4.4094977620},
    {50, 0, 1, 0, 25.1, 1.0229916924, 0.5761492546, 0, 0, 91.7608590530, 4.3797153475},
    {100, 0, 1, 0, 25.1, 1.9638857464, 0.7277362623, 0, 0, 90.6683779912, 4.3550291893},
    {150, 0, 1, 0, 25.1, 2.8119933114, 0.8407514431, 0.1635311866, 0, 89.5437240589, 4.3276615998},
    {150, 3, 2, 0, 25.1, 2.8119933114, 0.8407514431, 0.1635311866, 10.7142857143, 78.8294383446,
     3.9789966767},
    {200, 1, 1, 0, 4.3, 3.5710521807, 0.9352786646, 3.0444142235, 17.9245283019, 67.8847266293,
     3.4962938972},
    {250, 5, 3, 11, 19.0, 4.2431102587, 1.0185939965, 8.9167098308, 31.3225806452, 47.8590052689,
     2.4629873448},
    {300, 0, 1, 0, 4.3, 4.8342392327, 1.0942670303, 14.7606947089, 0, 72.6707990280, 3.7196305070},
    {400, 2, 4, 11, 19.0, 5.8085841178, 1.2301371738, 24.0700892198, 19.6153846154, 42.6358048732,
     2.1949715445},
    {600, 10, 1.5, 0, 25.1, 7.1603537621, 1.4647396912, 35.2468479638, 29.9055613851, 19.5824971978,
     1.2398479430},
    {600, 0, 1, 11, 19.0, 7.1603537621, 1.4647396912, 35.2468479638, 11, 38.4880585829,
     1.9905791350},
    {80, 0.5, 2.5, 0, 4.3, 1.5995018724, 0.6738855437, 0, 10.5555555556, 80.5310570284,
     4.0439149752},
    {120, 20, 4, 11, 19.0, 2.3138119707, 0.7759334197, 0.0013740832, 81, 9.2688805264,
     1.0257652741},
};

TEST(StandardRatingTest, MatchesHandComputedPoints) {
  // An absolute tolerance, well above the last printed decimal of the reference values.
  constexpr double kTolerance = 1e-9;
  for (const RatingCase& c : kCases) {
    SCOPED_TRACE("Ta " + std::to_string(c.taMs) + " Ppl " + std::to_string(c.ppl) + " BurstR " +
                 std::to_string(c.burstR) + " Bpl " + std::to_string(c.bpl));
    const StandardRating rating = standardRating({c.taMs, c.ppl, c.burstR, c.ie, c.bpl});
    // The inputs come back unchanged, so they are compared exactly.
    EXPECT_EQ(rating.taMs, c.taMs);
    EXPECT_EQ(rating.ppl, c.ppl);
    EXPECT_EQ(rating.burstR, c.burstR);
    EXPECT_NEAR(rating.idte, c.idte, kTolerance);
    EXPECT_NEAR(rating.idle, c.idle, kTolerance);
    EXPECT_NEAR(rating.idd, c.idd, kTolerance);
    EXPECT_NEAR(rating.ieEff, c.ieEff, kTolerance);
    EXPECT_NEAR(rating.r, c.r, kTolerance);
    EXPECT_NEAR(rating.mos, c.mos, kTolerance);
  }
}

// The checkpoints as the issue states them, to their printed digits.
TEST(StandardRatingTest, MeetsTheStatedCheckpoints) {
  // Bpl is 25.1 here but 4.3 in the first table row, and both give R 93.21: with Ppl 0, Bpl has no
  // effect on the result.
  EXPECT_NEAR(standardRating({0, 0, 1, 0, 25.1}).r, 93.21, 0.005);
  EXPECT_NEAR(standardRating({0, 0, 1, 0, 25.1}).mos, 4.41, 0.005);
  const StandardRating at150 = standardRating({150, 0, 1, 0, 25.1});
  EXPECT_NEAR(at150.r, 89.54, 0.005);
  // Looser tolerances match the three printed decimals of these terms.
  EXPECT_NEAR(at150.idte, 2.812, 0.0005);
  EXPECT_NEAR(at150.idle, 0.841, 0.0005);
  EXPECT_NEAR(at150.idd, 0.164, 0.0005);
  EXPECT_NEAR(standardRating({300, 0, 1, 0, 25.1}).r, 72.67, 0.005);
  EXPECT_NEAR(standardRating({150, 3, 2, 0, 25.1}).r, 78.83, 0.005);
}

// With Ta 0 the talker echo term must be exactly +0, not -0. signbit tells the two apart even
// though they compare equal.
TEST(StandardRatingTest, NoDelayGivesNoTalkerEchoAndNoNegativeZero) {
  const StandardRating rating = standardRating({0, 0, 1, 0, 4.3});
  EXPECT_EQ(rating.idte, 0);
  EXPECT_FALSE(std::signbit(rating.idte));
  EXPECT_EQ(rating.idd, 0);
}

// R at or below 0 maps to MOS 1 and R at or above 100 maps to 4.5, so -5 and 120 check that the
// mapping is clamped. The points at 50, 60 and 93.2 lie on the curve between those ends.
TEST(StandardRatingTest, MosMapsTheWholeScale) {
  struct MosCase {
    double r, mos;
  };
  constexpr MosCase kMos[] = {
      {-5, 1}, {0, 1}, {50, 2.575}, {60, 3.1}, {93.2, 4.409285824}, {100, 4.5}, {120, 4.5},
  };
  for (const MosCase& c : kMos) {
    SCOPED_TRACE(c.r);
    // standardMosFromR is tested alone, apart from standardRating.
    EXPECT_NEAR(standardMosFromR(c.r), c.mos, 1e-8);
  }
}

}  // namespace
}  // namespace linkwright
