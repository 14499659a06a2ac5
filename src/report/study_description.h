#pragma once

#include <string>
#include <vector>

#include "run/study_axis.h"
#include "scenario/scenario.h"

namespace linkwright {

// The settings that differ from the window's opening values, swept ones
// aside: what makes this path this path, for a study figure's title
// ("LocalLink=ADSL, CoreLossRate=2", or "opening settings").
std::string studyPathDescription(const Scenario& scenario, const std::vector<StudyAxis>& axes);

}  // namespace linkwright
