#include "study/paired_comparison.h"

#include <algorithm>
#include <cmath>

#include "run/figure_catalogue.h"
#include "study/study_axis.h"

namespace linkwright {

namespace {

std::optional<double> correlationOf(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  if (n < 2) return std::nullopt;
  double meanX = 0;
  double meanY = 0;
  for (std::size_t i = 0; i < n; ++i) {
    meanX += x[i];
    meanY += y[i];
  }
  meanX /= static_cast<double>(n);
  meanY /= static_cast<double>(n);
  double sxy = 0;
  double sxx = 0;
  double syy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxy += (x[i] - meanX) * (y[i] - meanY);
    sxx += (x[i] - meanX) * (x[i] - meanX);
    syy += (y[i] - meanY) * (y[i] - meanY);
  }
  if (!(sxx > 0) || !(syy > 0)) return std::nullopt;
  return sxy / std::sqrt(sxx * syy);
}

}  // namespace

std::vector<FigureComparison> comparePaired(const std::vector<StudyRow>& rows) {
  std::vector<FigureComparison> comparisons;
  if (rows.empty()) return comparisons;
  const auto figures = figureCatalogue();
  const StudyRow& first = rows.front();
  for (std::size_t f = 0; f < figures.size(); ++f) {
    for (std::size_t v = 1; v < rows.size(); ++v) {
      FigureComparison comparison{f, v, {}, 0, 0, 0, std::nullopt};
      const auto& ours = rows[v].samples[f];
      const auto& theirs = first.samples[f];
      std::vector<double> differences;
      std::vector<double> ourValues;
      std::vector<double> theirValues;
      for (std::size_t run = 0; run < std::min(ours.size(), theirs.size()); ++run) {
        if (!ours[run] || !theirs[run]) continue;
        const double difference = *ours[run] - *theirs[run];
        differences.push_back(difference);
        ourValues.push_back(*ours[run]);
        theirValues.push_back(*theirs[run]);
        if (difference == 0) {
          ++comparison.ties;
        } else if ((difference > 0) == (figures[f].better == Better::kHigher)) {
          ++comparison.valueBetter;
        } else {
          ++comparison.firstBetter;
        }
      }
      comparison.difference = describeSamples(differences);
      comparison.correlation = correlationOf(ourValues, theirValues);
      comparisons.push_back(comparison);
    }
  }
  return comparisons;
}

}  // namespace linkwright
