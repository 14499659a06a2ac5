#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "metrics/sample_statistics.h"
#include "run/figure_catalogue.h"

namespace linkwright {

// Runs a point makes at most when no --max-runs is given.
inline constexpr std::int64_t kDefaultMaxRuns = 1000;
// The most --max-runs takes: each run's figures are kept (beyond the first
// few thousand, in a temporary file) until the point ends, so this bounds a
// point's disk use (some 220 MB).
inline constexpr std::int64_t kMostMaxRuns = 1'000'000;

// How sure a study point must be: runs are added until the 95 % interval of
// the figure's mean is at most `halfWidth` either side, or `maxRuns` ran.
struct PrecisionTarget {
  const FigureInfo* figure = nullptr;
  double halfWidth = 0;  // in the figure's unit
  std::int64_t maxRuns = kDefaultMaxRuns;
};

// Reads FIGURE=HALFWIDTH (a catalogue key, a number above 0). Throws
// StudyInputError with the reason and the text, worded to follow the
// option's name: "takes FIGURE=HALFWIDTH, not \"MOSCQ\"".
PrecisionTarget parsePrecisionTarget(std::string_view text);

// Whether the figure's samples (one per ended run, none where a run gave
// no value) have an interval no wider than the target: half the distance
// between the ends --summary prints. Never with fewer than two values.
bool precisionReached(const PrecisionTarget& target,
                      const std::vector<std::optional<double>>& samples);
// The same for the statistics of the values there are.
bool intervalMeetsTarget(const PrecisionTarget& target, const SampleStatistics& statistics);

}  // namespace linkwright
