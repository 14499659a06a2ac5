#pragma once

#include <cstdint>

namespace linkwright {

// Erlang's loss formula: the share of calls blocked when `erlangs` of
// traffic is offered to `circuits` circuits, by the recursion
// B(0) = 1, B(n) = A B(n-1) / (n + A B(n-1)), which stays within [0, 1]
// where the closed form overflows.
double erlangBBlocking(std::int64_t circuits, double erlangs);

// The fewest circuits whose blocking at `erlangs` is at most `blocking`
// (a share, above 0 and below 1); none for no traffic.
std::int64_t erlangBCircuits(double erlangs, double blocking);

// The most traffic in erlangs that `circuits` circuits take at a blocking
// of at most `blocking`: the A with B(circuits, A) = blocking, to 1e-9 E or
// 1e-9 of itself, whichever is larger.
double erlangBTraffic(std::int64_t circuits, double blocking);

}  // namespace linkwright
