/*
 * Compares every study row after the first with the first row, figure by figure, using only the
 * runs where both rows gave the figure, and counts which side did better.
 */
#include "run/paired_comparison.h"

#include <algorithm>

#include "run/figure_catalogue.h"
#include "run/study_axis.h"

namespace linkwright {

std::vector<FigureComparison> comparePaired(const std::vector<StudyRow>& rows) {
  std::vector<FigureComparison> comparisons;
  if (rows.empty()) return comparisons;
  const auto figures = figureCatalogue();
  const StudyRow& first = rows.front();
  for (std::size_t f = 0; f < figures.size(); ++f) {
    // Row 0 is the baseline, so three rows give two comparisons per figure, for rows 1 and 2.
    for (std::size_t v = 1; v < rows.size(); ++v) {
      FigureComparison comparison{f, v, {}, 0, 0, 0};
      const auto& ours = rows[v].samples[f];
      const auto& theirs = first.samples[f];
      std::vector<double> differences;
      for (std::size_t run = 0; run < std::min(ours.size(), theirs.size()); ++run) {
        // A run is paired only when both rows gave the figure; a run missing from either side
        // counts nowhere.
        if (!ours[run] || !theirs[run]) continue;
        const double difference = *ours[run] - *theirs[run];
        differences.push_back(difference);
        if (difference == 0) {
          ++comparison.ties;
        } else if ((difference > 0) == (figures[f].better == Better::kHigher)) {
          ++comparison.valueBetter;
        } else {
          ++comparison.firstBetter;
        }
      }
      comparison.difference = describeSamples(differences);
      comparisons.push_back(comparison);
    }
  }
  return comparisons;
}

}  // namespace linkwright
