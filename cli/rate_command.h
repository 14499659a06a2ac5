#pragma once

#include "command_line_options.h"
#include "scenario/scenario.h"
#include "standard_output.h"

namespace linkwright {

// Refuses, with a UsageError, options that do not go with --rate, and the
// capture options without it.
void checkRateCommand(const CommandLineOptions& options);

// --rate FILE: rates every RTP stream of the capture with the scenario's
// jitter buffer and codec, and prints them as runs are printed. Returns the
// exit status.
int runRateCommand(const Scenario& scenario, const CommandLineOptions& options,
                   StandardOutput& out);

}  // namespace linkwright
