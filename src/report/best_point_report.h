#pragma once

#include <string>
#include <vector>

#include "study/best_point.h"
#include "run/figure_catalogue.h"
#include "study/study_axis.h"

namespace linkwright {

// --best as text for people: the best point and its mean, a line for each
// other point (its difference from the best with the paired 95 % interval,
// and whether that makes it significantly worse, or why there is no test),
// then the points not significantly worse. Numbers at the figure's decimals.
std::vector<std::string> bestPointLines(const BestPoint& best, const std::vector<StudyRow>& rows,
                                        const std::vector<StudyAxis>& axes,
                                        const FigureInfo& figure);

// The same as one JSON object, for the end of JSON lines:
//   {"best": FIGURE, "better": "higher"|"lower", "point": P|null,
//    "values": {SETTING: VALUE, ...}|null, "mean": X|null, "not_worse": [P, ...],
//    "against_best": [{"point", "verdict", "pairs", "mean_difference",
//    "ci95_low", "ci95_high"}, ...]}
// verdict one of not_worse, worse, same_every_run, constant_difference,
// too_few_pairs, no_value; numbers unrounded, null where there are none.
std::string bestPointRecord(const BestPoint& best, const std::vector<StudyRow>& rows,
                            const std::vector<StudyAxis>& axes, const FigureInfo& figure);

}  // namespace linkwright
