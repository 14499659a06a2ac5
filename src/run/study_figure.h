#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "output/result_field_table.h"
#include "run/run_simulation.h"

namespace linkwright {

// A figure a study reports per point: one of the result fields' figures, or
// another number a run gives (`extra`).
struct StudyFigure {
  std::string_view name;  // the column stem: "MOSCQvalue" gives MOSCQvalue_mean ...
  std::string_view unit;
  Better better = Better::kHigher;
  const ResultFieldInfo* field = nullptr;
  std::optional<double> (*extra)(const RunSummary&) = nullptr;

  std::optional<double> value(const RunSummary& run) const {
    if (field != nullptr) return figureValue(run.results.figures, *field);
    return extra(run);
  }
};

// The figures in column order: the twelve result fields, then any other.
std::span<const StudyFigure> studyFigures();

// The figure of that name, or nullptr.
const StudyFigure* findStudyFigure(std::string_view name);

}  // namespace linkwright
