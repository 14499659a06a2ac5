/*
 * Parses a FIGURE=HALFWIDTH option into a catalogue row and a positive half-width, and tells
 * whether a figure's samples have narrowed their confidence interval to that half-width.
 */
#include "run/precision_target.h"

#include <charconv>
#include <cmath>
#include <string>

#include "metrics/sample_statistics.h"
#include "run/study_input_error.h"

namespace linkwright {

namespace {

std::string quoted(std::string_view text) {
  return '"' + std::string(text) + '"';
}

}  // namespace

PrecisionTarget parsePrecisionTarget(std::string_view text) {
  // Splits at the first '=', so a key cannot contain one.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    throw StudyInputError(quoted(text) + " is not FIGURE=HALFWIDTH");
  }
  PrecisionTarget target;
  target.figure = findFigure(text.substr(0, equals));
  if (target.figure == nullptr) {
    throw StudyInputError(quoted(text.substr(0, equals)) + " in " + quoted(text) +
                          " is no figure's key (--help lists them)");
  }
  const std::string_view number = text.substr(equals + 1);
  const char* end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, target.halfWidth);
  // The whole remainder must parse: "0.5x" stops short of the end, "inf" and "nan" fail the
  // finiteness test, and "0" fails the above-zero test.
  if (number.empty() || error != std::errc() || stop != end || !std::isfinite(target.halfWidth) ||
      !(target.halfWidth > 0)) {
    throw StudyInputError("the half-width in " + quoted(text) + " is not a number above 0");
  }
  return target;
}

bool precisionReached(const PrecisionTarget& target,
                      const std::vector<std::optional<double>>& samples) {
  std::vector<double> present;
  present.reserve(samples.size());
  for (const std::optional<double>& sample : samples) {
    if (sample) present.push_back(*sample);
  }
  const SampleStatistics statistics = describeSamples(present);
  // Without an interval the target counts as not reached.
  if (!statistics.intervalLow || !statistics.intervalHigh) return false;
  // Example: an interval from 3.9 to 4.1 has a half-width of 0.1, which meets a target of 0.1.
  return (*statistics.intervalHigh - *statistics.intervalLow) / 2 <= target.halfWidth;
}

}  // namespace linkwright
