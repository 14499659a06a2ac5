#pragma once

#include <optional>
#include <string>

#include "metrics/call_quality_model.h"
#include "metrics/delay_budget.h"
#include "run/run_simulation.h"

namespace linkwright {

// A JSON number: the shortest text that reads back as the same double, or
// null for a value that is not finite.
std::string jsonNumber(double value);

// {"jitterMs": ..., ...}: the catalogue's figures that have a JSON key, in
// catalogue order, null where the run gives none.
std::string jsonFigures(const RunSummary& run);

// {"mouthToEarMs": {"mean", "p50", "p95", "max"}, "parts": {"coreDelay":
// {"mean", "p95"}, ...}, "g114": "..."}, or null without delay figures.
std::string jsonDelay(const std::optional<DelayFigures>& delay);

// {"base", "codecIe", "lossImpairment", "rDelayMs", "delayImpairment", "rLq",
// "rCq"}.
std::string jsonRating(const RatingTerms& rating);

}  // namespace linkwright
