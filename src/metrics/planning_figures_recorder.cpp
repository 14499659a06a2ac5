/*
 * Turns the recorder's running counts into planning figures: a standard rating from mean played
 * delay, impaired-packet percentage and burst ratio with the codec's parameters, alongside the
 * loss budget.
 */
#include "metrics/planning_figures_recorder.h"

namespace linkwright {

PlanningFigures PlanningFiguresRecorder::figures(const RunParameters& parameters) const {
  return PlanningFigures{standard(parameters), lossBudget_.budget()};
}

std::optional<StandardRating> PlanningFiguresRecorder::standard(
    const RunParameters& parameters) const {
  const std::int64_t played = packets_ - impairedPackets_;
  // No played packet gives no rating, which also keeps the mean's divisor above zero.
  if (played <= 0) return std::nullopt;
  StandardRatingInputs inputs;
  inputs.taMs = playedDelaySumMs_ / static_cast<double>(played);
  inputs.pplPct = (100 * static_cast<double>(impairedPackets_)) / static_cast<double>(packets_);
  inputs.burstR = burstRatio_.burstRatio();
  inputs.codecIe = parameters.codecG113Ie;
  inputs.codecBpl = parameters.codecG113Bpl;
  return standardRating(inputs);
}

}  // namespace linkwright
