#pragma once

#include <cstdint>
#include <random>
#include <string_view>

#include "engine/random_source.h"
#include "metrics/result_fields.h"
#include "output/packet_log.h"

namespace linkwright::bench {

class NullLog final : public PacketLog {
 public:
  void create() override {}
  void writePacket(double, std::string_view) override {}
  void close() override {}
};

class NullFields final : public ResultFields {
 public:
  void setText(ResultField, std::string_view) override {}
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
