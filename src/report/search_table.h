#pragma once

#include <string>
#include <vector>

#include "run/figure_condition.h"
#include "run/study_axis.h"
#include "run/threshold_search.h"

namespace linkwright {

// --find's table: a header, one line per tested point (the value, runs, the
// figure's mean and 95 % interval with three decimals, whether it meets the
// condition), then the crossing and the range it is uncertain in.
std::vector<std::string> searchLines(const SearchResult& result, const SearchRange& range,
                                     const FigureCondition& condition);

}  // namespace linkwright
