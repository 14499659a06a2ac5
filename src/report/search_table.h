#pragma once

#include <string>
#include <vector>

#include "study/figure_condition.h"
#include "study/study_axis.h"
#include "study/threshold_search.h"

namespace linkwright {

// --find's table: a header, one line per tested point (the value, runs, the
// figure's mean and 95 % interval with three decimals, whether it meets the
// condition), then the crossing and the range it is uncertain in. `figures`
// (catalogue indices) replaces the condition's figure by those, in order.
std::vector<std::string> searchLines(const SearchResult& result, const SearchRange& range,
                                     const FigureCondition& condition,
                                     const std::vector<std::size_t>& figures = {});

// The last two lines of that table: the crossing (or why there is none) and
// the range it is uncertain in.
std::vector<std::string> searchOutcomeLines(const SearchResult& result, const SearchRange& range,
                                            const FigureCondition& condition);

// Whether each tested point meets the condition, in the order of
// result.rows: "yes", "no", or empty where its mean says nothing.
std::vector<std::string> searchMeets(const SearchResult& result, const FigureCondition& condition);

// The outcome as one JSON object, for the end of JSON lines:
//   {"search": "crossing"|"holds_at_low"|"never_holds"|"stopped",
//    "condition", "setting", "crossing", "last_failing", "bracket_low",
//    "bracket_high", "straddle_low", "straddle_high"}
// numbers null where the outcome gives none.
std::string searchOutcomeRecord(const SearchResult& result, const SearchRange& range,
                                const FigureCondition& condition);

}  // namespace linkwright
