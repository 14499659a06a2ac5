#pragma once

#include <string>
#include <string_view>

#include "run/figure_catalogue.h"

namespace linkwright {

enum class Comparison { kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

// A condition on a figure's mean, as --until takes it: "MOSCQvalue<3.6".
struct FigureCondition {
  const FigureInfo* figure = nullptr;
  Comparison comparison = Comparison::kLess;
  double threshold = 0;
  std::string text;  // as given, for messages and titles

  bool holds(double value) const;
};

// Throws StudyInputError naming `option` and the text for an unknown figure,
// a missing operator or a threshold that is not a finite number.
FigureCondition parseFigureCondition(std::string_view option, std::string_view text);

}  // namespace linkwright
