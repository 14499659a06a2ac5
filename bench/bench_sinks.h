#pragma once

#include <cstdint>
#include <random>
#include <string_view>

#include "bench_scenarios.h"
#include "engine/random_source.h"
#include "output/canvas_geometry.h"
#include "output/null_canvas.h"
#include "output/packet_log.h"
#include "output/result_fields.h"
#include "run/run_simulation.h"

namespace linkwright::bench {

class NullFields final : public ResultFields {
 public:
  void setText(ResultField, std::string_view) override {}
};

// Every output of a run thrown away, the canvases of the window's sizes:
// what is left to measure is the engine. `outputs` refers to the members.
struct NullOutputs {
  NullOutputs() = default;
  NullOutputs(const NullOutputs&) = delete;
  NullOutputs& operator=(const NullOutputs&) = delete;

  NullPacketLog log;
  NullCanvas delay{kDelayCanvasWidthTwips, kDelayCanvasHeightTwips};
  NullCanvas quality{kQualityCanvasWidthTwips, kQualityCanvasHeightTwips};
  NullFields fields;
  RunOutputs outputs{log, delay, quality, fields};
};

// Counts the draws a run makes, so the draws-only baseline makes as many.
class CountingDraws final : public DrawSource {
 public:
  float draw() override {
    ++count;
    return source.draw();
  }
  RandomSource source;
  std::int64_t count = 0;
};

}  // namespace linkwright::bench
