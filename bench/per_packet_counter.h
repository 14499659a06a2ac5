#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace linkwright::bench {

// Reports seconds per packet of a run of `packets` packets per iteration; the
// report shows it with an SI prefix ("95n" is 95 ns).
inline void setPerPacket(benchmark::State& state, std::int64_t packets) {
  state.counters["per_packet"] = benchmark::Counter(
      static_cast<double>(packets),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace linkwright::bench
