#include "metrics/erlang_b.h"

#include <algorithm>

namespace linkwright {

double erlangBBlocking(std::int64_t circuits, double erlangs) {
  double blocking = 1;
  for (std::int64_t n = 1; n <= circuits; ++n) {
    const double carried = erlangs * blocking;
    blocking = carried / (static_cast<double>(n) + carried);
  }
  return blocking;
}

std::int64_t erlangBCircuits(double erlangs, double blocking) {
  // No traffic is never blocked, though B(0, 0) is 1 by the recursion.
  if (!(erlangs > 0)) return 0;
  // One pass of the recursion, stopping at the first n that meets it.
  double b = 1;
  std::int64_t n = 0;
  while (b > blocking) {
    ++n;
    const double carried = erlangs * b;
    b = carried / (static_cast<double>(n) + carried);
  }
  return n;
}

double erlangBTraffic(std::int64_t circuits, double blocking) {
  if (circuits <= 0) return 0;
  // Blocking grows with the traffic: widen, then halve the bracket.
  double low = 0;
  double high = static_cast<double>(circuits);
  while (erlangBBlocking(circuits, high) < blocking) {
    low = high;
    high *= 2;
  }
  while (high - low > 1e-9 * std::max(1.0, low)) {
    const double middle = (low + high) / 2;
    if (erlangBBlocking(circuits, middle) <= blocking) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace linkwright
