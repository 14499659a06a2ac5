/*
 * Parses FIGURE=HALFWIDTH precision targets and decides whether a figure's samples meet one. The
 * test compares half the distance between the interval ends in SampleStatistics against the target
 * half-width.
 */
#include "study/precision_target.h"

#include <charconv>
#include <cmath>
#include <string>

#include "metrics/sample_statistics.h"
#include "study/study_input_error.h"
#include "base/message_text.h"

namespace linkwright {

PrecisionTarget parsePrecisionTarget(std::string_view text) {
  // The split is at the first '=', so everything after it, including any further '=', must read as
  // the number.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    throw StudyInputError("takes FIGURE=HALFWIDTH, not " + quotedForMessage(text));
  }
  PrecisionTarget target;
  target.figure = findFigure(text.substr(0, equals));
  if (target.figure == nullptr) {
    throw StudyInputError("takes a figure's key (--help lists them) before =, not " +
                          quotedForMessage(text.substr(0, equals)) + " in " +
                          quotedForMessage(text));
  }
  const std::string_view number = text.substr(equals + 1);
  const char* end = number.data() + number.size();
  // stop != end refuses trailing text. "inf" and "nan" parse here but fail the finiteness test,
  // and "0" or negatives fail the test that the value is above 0.
  const auto [stop, error] = std::from_chars(number.data(), end, target.halfWidth);
  if (number.empty() || error != std::errc() || stop != end || !std::isfinite(target.halfWidth) ||
      !(target.halfWidth > 0)) {
    throw StudyInputError("takes a half-width above 0 after =, not " + quotedForMessage(number) +
                          " in " + quotedForMessage(text));
  }
  return target;
}

bool precisionReached(const PrecisionTarget& target,
                      const std::vector<std::optional<double>>& samples) {
  // Runs without a value are dropped rather than counted as zero.
  std::vector<double> present;
  present.reserve(samples.size());
  for (const std::optional<double>& sample : samples) {
    if (sample) present.push_back(*sample);
  }
  return intervalMeetsTarget(target, describeSamples(present));
}

bool intervalMeetsTarget(const PrecisionTarget& target, const SampleStatistics& statistics) {
  // Missing either end of the interval counts as not reached.
  if (!statistics.intervalLow || !statistics.intervalHigh) return false;
  return (*statistics.intervalHigh - *statistics.intervalLow) / 2 <= target.halfWidth;
}

}  // namespace linkwright
