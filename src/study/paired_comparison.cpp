/*
 * Compares each value of one --compare axis with the first, figure by figure, over runs paired by
 * index. comparePaired walks each later row in up to two passes through forEachPair. The first
 * pass counts pairs, tallies wins and ties, feeds the differences to the statistics builder and
 * sums each side. The second pass runs only when some figure has two pairs, and adds deviations
 * from the now-known means, both for the builder and for Pearson's sums. Results are gathered per
 * value, then reordered so that all values of figure 0 come first, then figure 1, and so on.
 */
#include "study/paired_comparison.h"

#include <algorithm>
#include <cmath>

#include "metrics/sample_statistics_builder.h"
#include "run/figure_catalogue.h"
#include "study/study_axis.h"

namespace linkwright {

namespace {

// One figure of one value against the first, taken in two passes over the
// paired runs, as describeSamples and Pearson's formula take them.
struct FigurePairs {
  // Only the tallies are filled during the passes; figure, value, difference and correlation are
  // set once both passes are done.
  FigureComparison comparison;
  SampleStatisticsBuilder differences;
  // Counts only runs in which both rows gave this figure a value, so it can be below the run
  // count.
  std::size_t pairs = 0;
  double sumOurs = 0;
  double sumTheirs = 0;
  double meanOurs = 0;
  double meanTheirs = 0;
  double sxy = 0;
  double sxx = 0;
  double syy = 0;
};

// Calls take(figure, ours, theirs) for each run both rows gave a figure's value in.
template <typename Take>
void forEachPair(const StudyRow& row, const StudyRow& first, std::size_t figures, Take take) {
  // A row without stored samples contributes no pairs, so every count for it stays zero.
  if (!row.samples || !first.samples) return;
  // Runs beyond the shorter store have no partner and are left out; run k of one row meets run k
  // of the other.
  const std::size_t pairs = std::min(row.samples->runs(), first.samples->runs());
  RunFigureStore::Reader ours(*row.samples, 0, pairs);
  RunFigureStore::Reader theirs(*first.samples, 0, pairs);
  while (ours.next() && theirs.next()) {
    for (std::size_t f = 0; f < figures; ++f) {
      const std::optional<double> a = ours.value(f);
      const std::optional<double> b = theirs.value(f);
      if (a && b) take(f, *a, *b);
    }
  }
}

}  // namespace

std::vector<FigureComparison> comparePaired(const std::vector<StudyRow>& rows) {
  std::vector<FigureComparison> comparisons;
  if (rows.empty()) return comparisons;
  const auto figures = figureCatalogue();
  const StudyRow& first = rows.front();
  // By value, every figure in each pass; handed out by figure.
  std::vector<std::vector<FigureComparison>> byValue;
  for (std::size_t v = 1; v < rows.size(); ++v) {
    std::vector<FigurePairs> pairs(figures.size());
    forEachPair(rows[v], first, figures.size(), [&](std::size_t f, double ours, double theirs) {
      FigurePairs& p = pairs[f];
      const double difference = ours - theirs;
      p.differences.add(difference);
      ++p.pairs;
      p.sumOurs += ours;
      p.sumTheirs += theirs;
      if (difference == 0) {
        ++p.comparison.ties;
      } else if ((difference > 0) == (figures[f].better == Better::kHigher)) {
        ++p.comparison.valueBetter;
      } else {
        ++p.comparison.firstBetter;
      }
    });
    bool second = false;
    for (FigurePairs& p : pairs) {
      // Figures with fewer than two pairs take no second pass; their means stay 0 and their
      // correlation stays unset.
      if (p.pairs < 2) continue;
      second = true;
      p.meanOurs = p.sumOurs / static_cast<double>(p.pairs);
      p.meanTheirs = p.sumTheirs / static_cast<double>(p.pairs);
    }
    // The second pass reads both stores again, possibly from their files, so it is skipped when no
    // figure can use it.
    if (second) {
      forEachPair(rows[v], first, figures.size(), [&](std::size_t f, double ours, double theirs) {
        FigurePairs& p = pairs[f];
        if (p.pairs < 2) return;
        p.differences.addDeviation(ours - theirs);
        p.sxy += (ours - p.meanOurs) * (theirs - p.meanTheirs);
        p.sxx += (ours - p.meanOurs) * (ours - p.meanOurs);
        p.syy += (theirs - p.meanTheirs) * (theirs - p.meanTheirs);
      });
    }
    std::vector<FigureComparison>& results = byValue.emplace_back();
    for (std::size_t f = 0; f < figures.size(); ++f) {
      FigurePairs& p = pairs[f];
      p.comparison.figure = f;
      p.comparison.value = v;
      p.comparison.difference = p.differences.statistics();
      // Pearson's correlation; none for fewer than two pairs or a constant side.
      if (p.pairs >= 2 && p.sxx > 0 && p.syy > 0) {
        p.comparison.correlation = p.sxy / std::sqrt(p.sxx * p.syy);
      }
      results.push_back(p.comparison);
    }
  }
  // Output is figure-major: with two later values and figures A and B, the order is A/v1, A/v2,
  // B/v1, B/v2.
  for (std::size_t f = 0; f < figures.size(); ++f) {
    for (std::vector<FigureComparison>& results : byValue) comparisons.push_back(results[f]);
  }
  return comparisons;
}

}  // namespace linkwright
