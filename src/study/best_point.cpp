/*
 * Picks the row whose mean of a figure is best in the figure's catalogue direction, then judges
 * each other row against it from per-run paired differences. The two-argument findBestPoint builds
 * run ranges from each row's own samples and delegates to the three-argument one.
 * pairedDifferences reads both stores through readers in up to two passes, one for the mean and
 * one for deviations when the builder asks for them.
 */
#include "study/best_point.h"

#include <algorithm>

#include "metrics/sample_statistics_builder.h"
#include "run/figure_catalogue.h"

namespace linkwright {

namespace {

// A stopped row has no mean, even if its runs gathered values.
bool hasMean(const StudyRow& row, std::size_t figure) {
  return !row.stop && row.statistics[figure].count > 0;
}

// The statistics of the paired differences of two points' runs (run k with
// run k, where both gave a value), in the two passes describeSamples makes.
SampleStatistics pairedDifferences(const FigureRuns& point, const FigureRuns& best) {
  const auto pass = [&](const auto& take) {
    if (point.store == nullptr || best.store == nullptr) return;
    // Only the first n runs of each point are paired, where n is the shorter count. A run in which
    // either side lacks a value is skipped, not counted as zero.
    const std::size_t pairs = std::min(point.endRun - point.firstRun, best.endRun - best.firstRun);
    RunFigureStore::Reader ours(*point.store, point.firstRun, point.firstRun + pairs);
    RunFigureStore::Reader theirs(*best.store, best.firstRun, best.firstRun + pairs);
    while (ours.next() && theirs.next()) {
      const std::optional<double> a = ours.value(point.column);
      const std::optional<double> b = theirs.value(best.column);
      if (a && b) take(*a - *b);
    }
  };
  SampleStatisticsBuilder builder;
  pass([&](double difference) { builder.add(difference); });
  // The second pass rereads the same pairs, so the stores must not change between the passes.
  if (builder.wantsDeviations()) {
    pass([&](double difference) { builder.addDeviation(difference); });
  }
  return builder.statistics();
}

}  // namespace

BestPoint findBestPoint(const std::vector<StudyRow>& rows, std::size_t figure) {
  std::vector<FigureRuns> runs;
  runs.reserve(rows.size());
  for (const StudyRow& row : rows) {
    // A row without samples gets a default FigureRuns.
    runs.push_back(row.samples ? FigureRuns{row.samples.get(), figure, 0, row.samples->runs()}
                               : FigureRuns{});
  }
  return findBestPoint(rows, figure, runs);
}

BestPoint findBestPoint(const std::vector<StudyRow>& rows, std::size_t figure,
                        const std::vector<FigureRuns>& runs) {
  const bool higher = figureCatalogue()[figure].better == Better::kHigher;
  BestPoint result;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!hasMean(rows[i], figure)) continue;
    const double mean = rows[i].statistics[figure].mean;
    if (!result.best) {
      result.best = i;
      continue;
    }
    const double bestMean = rows[*result.best].statistics[figure].mean;
    // The strict comparison keeps the first of equal means.
    if (higher ? mean > bestMean : mean < bestMean) result.best = i;
  }
  if (!result.best) return result;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i == *result.best) continue;
    PointAgainstBest against{i, BestVerdict::kNoValue, {}};
    if (hasMean(rows[i], figure)) {
      against.difference = pairedDifferences(runs[i], runs[*result.best]);
      const double lowest = against.difference.minimum;
      const double highest = against.difference.maximum;
      // Fewer than two pairs leave no spread to estimate.
      if (against.difference.count < 2) {
        against.verdict = BestVerdict::kTooFewPairs;
      } else if (lowest == highest) {
        // A t-test on no spread would call any difference certain.
        against.verdict =
            lowest == 0 ? BestVerdict::kSameEveryRun : BestVerdict::kConstantDifference;
      } else {
        // For a figure where higher is better, an interval wholly below 0 is worse; where lower is
        // better, one wholly above 0 is worse. On a higher-is-better figure, -3 to -1 gives kWorse
        // and -3 to 1 gives kNotWorse.
        const bool worse =
            higher ? *against.difference.intervalHigh < 0 : *against.difference.intervalLow > 0;
        against.verdict = worse ? BestVerdict::kWorse : BestVerdict::kNotWorse;
      }
    }
    result.others.push_back(against);
  }
  return result;
}

}  // namespace linkwright
