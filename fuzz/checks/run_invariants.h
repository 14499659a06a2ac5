#pragma once

#include <cstdint>
#include <string>

#include "engine/random_source.h"
#include "scenario/scenario.h"

namespace linkwright::fuzz {

// Runs one call of `scenario` with plots of the given width in memory and
// checks what a finished run must satisfy: one log line per packet whose
// flags agree with the counts, the counts adding up to the packets, and
// result texts of their documented forms and ranges. A run that stops must
// stop with a RunError that names its setting or file. Returns the first
// broken property, or "" when all hold. When `fingerprint` is given it
// receives the run's counts and result texts (or its error message), so two
// runs can be compared.
std::string checkRunInvariants(const Scenario& scenario, float plotWidthTwips, DrawSource& random,
                               std::string* fingerprint = nullptr);

}  // namespace linkwright::fuzz
