#pragma once

#include "metrics/run_results.h"
#include "output/result_fields.h"

namespace linkwright {

class JitterBufferEmulator;
struct RunParameters;

// Fills the twelve fields of a finished run in their fixed order, each text
// rounded as the window shows it.
void fillResultFields(const RunResults& run, ResultFields& fields, char decimalSeparator = '.');

// The same from the run's parts: finishes the run first (see finishRun).
RunResults fillResultFields(const JitterBufferEmulator& jitterBuffer,
                            const PacketCounters& counters, LossRunCounters& lossRuns,
                            const CallQualityModel& quality, const RunParameters& parameters,
                            ResultFields& fields, char decimalSeparator = '.');

}  // namespace linkwright
