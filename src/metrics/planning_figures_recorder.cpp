#include "metrics/planning_figures_recorder.h"

namespace linkwright {

PlanningFigures PlanningFiguresRecorder::figures(const RunParameters& parameters) const {
  PlanningFigures figures;
  figures.loss = lossBudget_.budget();
  const LossBudget& loss = figures.loss;
  const std::int64_t played = loss.packets - loss.impairedPackets();
  if (played > 0) {
    StandardRatingInputs inputs;
    inputs.taMs = playedDelaySumMs_ / static_cast<double>(played);
    inputs.pplPct =
        (100 * static_cast<double>(loss.impairedPackets())) / static_cast<double>(loss.packets);
    inputs.burstR = burstRatio_.burstRatio();
    inputs.codecIe = parameters.codecG113Ie;
    inputs.codecBpl = parameters.codecG113Bpl;
    figures.standard = standardRating(inputs);
  }
  return figures;
}

}  // namespace linkwright
