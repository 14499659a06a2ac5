// Thousands of random scenarios in one process: every run either finishes
// with its invariants intact or stops with an error naming its setting, and
// the generator's sequence runs on across runs as if it were one long run.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <variant>

#include "checks/run_invariants.h"
#include "engine/random_source.h"
#include "scenario/catalogue.h"
#include "scenario/setting_registry.h"
#include "scenario/settings_layer.h"

namespace linkwright::fuzz {
namespace {

// Draws from the program's generator and counts them.
class CountingSource final : public DrawSource {
 public:
  float draw() override {
    ++count;
    return random.draw();
  }
  RandomSource random;
  std::int64_t count = 0;
};

class ScenarioMaker {
 public:
  // Every setting drawn at random; MTU pairs stay opposite, as the window
  // keeps them.
  Scenario make() {
    Scenario s;
    for (const SettingInfo& setting : allSettings()) {
      if (const auto* list = std::get_if<ListSetting Scenario::*>(&setting.member)) {
        s.** list = pick(setting.catalogue);
      } else if (const auto* text = std::get_if<std::string Scenario::*>(&setting.member)) {
        s.** text = number(*setting.range);
      } else if (const auto* zoom = std::get_if<int Scenario::*>(&setting.member)) {
        s.** zoom =
            std::uniform_int_distribution<int>(static_cast<int>(setting.range->lowest),
                                               static_cast<int>(*setting.range->highest))(engine_);
      } else if (setting.partner.empty() || setting.decidesPair) {
        setSettingText(s, setting.name, coin() ? "1" : "0");
      }
    }
    return s;
  }

  // Small widths keep each run short.
  float plotWidth() {
    return static_cast<float>(std::uniform_int_distribution<int>(20, 600)(engine_));
  }

 private:
  ListSetting pick(Catalogue catalogue) {
    const auto index = std::uniform_int_distribution<std::size_t>(0, catalogue.size() - 1)(engine_);
    return ListSetting::entry(catalogue, index);
  }
  // A span reaching past both sides of the setting's range, so its edges
  // and the values beyond them come up.
  std::string number(const SettingRange& range) {
    const int low = static_cast<int>(range.lowest) - 10;
    const int high = range.highest ? static_cast<int>(*range.highest * 1.5) : 500;
    return number(low, high);
  }
  std::string number(int low, int high) {
    // Whole numbers now and then, so the edge values (-1, 0, 100) come up.
    if (coin()) return std::to_string(std::uniform_int_distribution<int>(low, high)(engine_));
    return std::to_string(std::uniform_real_distribution<double>(low, high)(engine_));
  }
  bool coin() { return std::bernoulli_distribution(0.5)(engine_); }

  std::mt19937 engine_{20261213};
};

TEST(Soak, FiveThousandRandomScenariosKeepTheirInvariants) {
  ScenarioMaker maker;
  CountingSource source;
  for (int run = 0; run < 5000; ++run) {
    const Scenario scenario = maker.make();
    const float width = maker.plotWidth();
    const std::int64_t drawsBefore = source.count;
    std::string fingerprint;
    const std::string broken = checkRunInvariants(scenario, width, source, &fingerprint);
    ASSERT_EQ(broken, "") << "run " << run << " at width " << width;

    // A run depends on nothing but its settings and the generator's position:
    // now and then, repeat it from a fresh generator moved on by the draws
    // the runs before it made.
    if (run % 250 == 0) {
      CountingSource replay;
      for (std::int64_t i = 0; i < drawsBefore; ++i) replay.random.draw();
      std::string replayed;
      ASSERT_EQ(checkRunInvariants(scenario, width, replay, &replayed), "");
      EXPECT_EQ(replayed, fingerprint) << "run " << run;
      EXPECT_EQ(replay.count, source.count - drawsBefore) << "run " << run;
    }
  }
}

}  // namespace
}  // namespace linkwright::fuzz
