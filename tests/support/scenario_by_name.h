#pragma once

#include <string_view>

#include "scenario/scenario.h"

namespace linkwright::testing {

// Sets one setting by its control name from text as --set takes it: a list
// by its entry's text (no entry selected when none matches), a check by "1"
// or "0" (an MTU box sets its partner opposite), the zoom by its number, a
// text as it stands. Fails the test for a name or value --set refuses.
void setByName(Scenario& scenario, std::string_view name, std::string_view value);

}  // namespace linkwright::testing
