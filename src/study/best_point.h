#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "metrics/sample_statistics.h"
#include "study/run_figure_store.h"
#include "study/study_row.h"

namespace linkwright {

// How a point stands against the best one on a figure.
enum class BestVerdict {
  kNotWorse,            // the paired 95 % interval of the difference reaches no worse than 0
  kWorse,               // the paired 95 % interval lies wholly on the worse side
  kSameEveryRun,        // every paired run gave the best's value: nothing to test
  kConstantDifference,  // every paired run differs by the same amount: no spread to test
  kTooFewPairs,         // fewer than two runs gave a value at both points
  kNoValue,             // the point has no mean (a run stopped, or no run gave one)
};

struct PointAgainstBest {
  std::size_t row = 0;  // index into the rows given
  BestVerdict verdict = BestVerdict::kNoValue;
  SampleStatistics difference;  // point minus best over the runs both gave a value in
};

struct BestPoint {
  std::optional<std::size_t> best;       // index into the rows; none when no point has a mean
  std::vector<PointAgainstBest> others;  // every other row, in order
};

// The row with the best mean of a figure by its catalogue direction (the
// first of equals), and each other row against it by a paired t-test: run k
// of one point against run k of the best, as they start from the same draws.
// Rows of a stopped point have no mean. `figure` indexes figureCatalogue();
// `runs[i]` gives row i's runs of it, read twice, through a fixed buffer.
BestPoint findBestPoint(const std::vector<StudyRow>& rows, std::size_t figure,
                        const std::vector<FigureRuns>& runs);
// The same with the runs each row holds.
BestPoint findBestPoint(const std::vector<StudyRow>& rows, std::size_t figure);

}  // namespace linkwright
