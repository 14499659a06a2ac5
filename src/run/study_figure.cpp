#include "run/study_figure.h"

#include <vector>

namespace linkwright {

std::span<const StudyFigure> studyFigures() {
  static const std::vector<StudyFigure> figures = [] {
    std::vector<StudyFigure> list;
    for (const ResultFieldInfo& info : kResultFieldTable) {
      list.push_back(StudyFigure{info.name, info.unit, info.better, &info, nullptr});
    }
    // Figures beyond the result fields follow here, one line each, e.g.
    // {"MouthToEar", "ms", Better::kLower, nullptr, [](const RunSummary& r) {...}}.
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
