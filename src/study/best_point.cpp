#include "study/best_point.h"

#include <algorithm>

#include "run/figure_catalogue.h"

namespace linkwright {

namespace {

bool hasMean(const StudyRow& row, std::size_t figure) {
  return !row.stop && row.statistics[figure].count > 0;
}

}  // namespace

BestPoint findBestPoint(const std::vector<StudyRow>& rows, std::size_t figure) {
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
    if (higher ? mean > bestMean : mean < bestMean) result.best = i;
  }
  if (!result.best) return result;
  const auto& bestSamples = rows[*result.best].samples[figure];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i == *result.best) continue;
    PointAgainstBest against{i, BestVerdict::kNoValue, {}};
    if (hasMean(rows[i], figure)) {
      const auto& samples = rows[i].samples[figure];
      std::vector<double> differences;
      for (std::size_t run = 0; run < std::min(samples.size(), bestSamples.size()); ++run) {
        if (samples[run] && bestSamples[run])
          differences.push_back(*samples[run] - *bestSamples[run]);
      }
      against.difference = describeSamples(differences);
      const auto [lowest, highest] = std::minmax_element(differences.begin(), differences.end());
      if (differences.size() < 2) {
        against.verdict = BestVerdict::kTooFewPairs;
      } else if (*lowest == *highest) {
        // A t-test on no spread would call any difference certain.
        against.verdict =
            *lowest == 0 ? BestVerdict::kSameEveryRun : BestVerdict::kConstantDifference;
      } else {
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
