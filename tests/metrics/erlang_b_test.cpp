/*
 * These tests cover the Erlang B functions: circuits needed for a traffic level and a blocking
 * target, blocking for given circuits and traffic, and the traffic that given circuits carry. They
 * check known table figures and a few exact values. Over a grid they also check that blocking
 * falls strictly with each added circuit and that the circuits returned are the first to meet the
 * target.
 */
#include "metrics/erlang_b.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace linkwright {
namespace {

TEST(ErlangB, CircuitsForTraffic) {
  const struct {
    double erlangs;
    double blocking;
    std::int64_t circuits;
  } cases[] = {
      {10, 0.01, 18},  {5, 0.01, 11}, {20, 0.01, 30},
      {10, 0.001, 21}, {0, 0.01, 0},  // no traffic needs no circuit
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::to_string(test.erlangs) + " E at " + std::to_string(test.blocking));
    EXPECT_EQ(erlangBCircuits(test.erlangs, test.blocking), test.circuits);
  }
}

TEST(ErlangB, KnownBlocking) {
  // With zero circuits every call is blocked. With one circuit at 1 E, blocking is 1 / (1 + 1).
  EXPECT_DOUBLE_EQ(erlangBBlocking(0, 3), 1);
  EXPECT_DOUBLE_EQ(erlangBBlocking(1, 1), 0.5);
  EXPECT_DOUBLE_EQ(erlangBBlocking(2, 1), 0.2);  // (1/2) / (1 + 1/2 + 1/2)
}

// Blocking falls as circuits grow, and the circuits found are the first
// that meet the blocking.
TEST(ErlangB, CircuitsAreTheFirstToMeetTheBlocking) {
  for (const double erlangs : {0.5, 1.0, 7.3, 10.0, 42.0, 150.0, 1000.0}) {
    for (const double blocking : {0.001, 0.01, 0.02, 0.05, 0.2}) {
      SCOPED_TRACE(std::to_string(erlangs) + " E at " + std::to_string(blocking));
      const std::int64_t n = erlangBCircuits(erlangs, blocking);
      // Blocking is checked five circuits past n to confirm it keeps falling beyond the answer.
      for (std::int64_t k = 1; k <= n + 5; ++k) {
        EXPECT_LT(erlangBBlocking(k, erlangs), erlangBBlocking(k - 1, erlangs));
      }
      EXPECT_LE(erlangBBlocking(n, erlangs), blocking);
      // This stops the test before n - 1 could reach -1, since every traffic level here is above
      // zero.
      ASSERT_GE(n, 1);
      EXPECT_GT(erlangBBlocking(n - 1, erlangs), blocking);
    }
  }
}

TEST(ErlangB, TrafficIsTheInverse) {
  for (const std::int64_t circuits : {1, 5, 18, 30, 200}) {
    for (const double blocking : {0.001, 0.01, 0.1}) {
      SCOPED_TRACE(std::to_string(circuits) + " circuits at " + std::to_string(blocking));
      const double erlangs = erlangBTraffic(circuits, blocking);
      // Traffic must give back the blocking it was found for, and that traffic must need exactly
      // the same circuits.
      EXPECT_NEAR(erlangBBlocking(circuits, erlangs), blocking, 1e-7);
      EXPECT_EQ(erlangBCircuits(erlangs, blocking), circuits);
    }
  }
  EXPECT_EQ(erlangBTraffic(0, 0.01), 0);
  EXPECT_NEAR(erlangBTraffic(18, 0.01), 10.44, 0.005);  // the table's figure
}

}  // namespace
}  // namespace linkwright
