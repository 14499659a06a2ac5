/*
 * Builds the study's figure list once: one row per result field, taking its name, unit and
 * direction, then the delay figures read from the run summary.
 */
#include "run/study_figure.h"

#include <vector>

namespace linkwright {

namespace {

std::optional<double> mouthToEarMean(const RunSummary& run) {
  // A run given no delay recorder, or one that played no packets, has no delay figures, so this
  // figure is absent.
  if (!run.delay) return std::nullopt;
  return run.delay->mouthToEar.meanMs;
}

std::optional<double> mouthToEarP95(const RunSummary& run) {
  if (!run.delay) return std::nullopt;
  return run.delay->mouthToEar.p95Ms;
}

}  // namespace

std::span<const StudyFigure> studyFigures() {
  // A function-local static is built on the first call, so the returned span stays valid for the
  // whole program.
  static const std::vector<StudyFigure> figures = [] {
    std::vector<StudyFigure> list;
    for (const ResultFieldInfo& info : kResultFieldTable) {
      list.push_back(StudyFigure{info.name, info.unit, info.better, &info, nullptr});
    }
    // Figures beyond the result fields, one line each; a run without played
    // packets gives none.
    list.push_back(StudyFigure{"MouthToEar", "ms", Better::kLower, nullptr, mouthToEarMean});
    list.push_back(StudyFigure{"MouthToEarP95", "ms", Better::kLower, nullptr, mouthToEarP95});
    return list;
  }();
  return figures;
}

const StudyFigure* findStudyFigure(std::string_view name) {
  for (const StudyFigure& figure : studyFigures()) {
    if (figure.name == name) return &figure;
  }
  return nullptr;
}

}  // namespace linkwright
