#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "study/figure_condition.h"
#include "study/study_axis.h"
#include "study/study_row.h"
#include "study/study_runner.h"

namespace linkwright {

enum class SearchOutcome {
  kCrossing,    // the condition fails at the low end and holds at `crossing`
  kHoldsAtLow,  // the condition already holds at the low end
  kNeverHolds,  // the condition holds nowhere up to the high end
  kStopped,     // a point's run stopped, so its mean says nothing
};

// Where the mean of a figure first meets a condition as a number setting
// rises from LO to HI, found by bisection (three points a round, run side by
// side), each point run as a study point.
struct SearchResult {
  SearchOutcome outcome = SearchOutcome::kCrossing;
  std::vector<double> values;  // every value evaluated, ascending
  std::vector<StudyRow> rows;  // the same points' rows, in that order
  double crossing = 0;         // first value found to meet it (kCrossing)
  double lastFailing = 0;      // the value below it that does not
  // The values evaluated at which the figure's 95 % interval holds the
  // threshold: where the sign of the answer is in doubt.
  std::optional<double> straddleLow;
  std::optional<double> straddleHigh;
  // With a crossing, the bracket the answer is sure to lie in, from tested
  // points only: the highest value up to lastFailing and the lowest from
  // crossing on whose 95 % interval excludes the threshold; none on a side
  // where every tested point's interval holds it.
  std::optional<double> bracketLow;
  std::optional<double> bracketHigh;
};

// `request` gives the shared settings, runs, seed and jobs; its axes are
// replaced by the searched setting. tolerance > 0.
SearchResult findThreshold(const StudyRequest& request, const SearchRange& range,
                           const FigureCondition& condition, double tolerance,
                           const StudyControl& control = {});

}  // namespace linkwright
