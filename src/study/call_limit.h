#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "scenario/scenario.h"
#include "study/study_axis.h"

namespace linkwright {

// Where a study has the calls on x: the most calls both access links carry
// within their free rates, one value for every series. None when calls is
// not the first axis, when the series' paths fit different numbers, or when
// a setting it needs cannot be read.
std::optional<std::int64_t> studyCallLimit(const Scenario& scenario,
                                           const std::vector<StudyAxis>& axes);

}  // namespace linkwright
