/*
 * Parses a FIGURE<X style option into a FigureCondition and tests values against it; malformed
 * text throws StudyInputError naming the option and the text.
 */
#include "study/figure_condition.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "study/study_input_error.h"
#include "base/message_text.h"

namespace linkwright {

bool FigureCondition::holds(double value) const {
  switch (comparison) {
    case Comparison::kLess:
      return value < threshold;
    case Comparison::kLessOrEqual:
      return value <= threshold;
    case Comparison::kGreater:
      return value > threshold;
    case Comparison::kGreaterOrEqual:
      return value >= threshold;
  }
  // Reached only for a comparison outside the four enumerators.
  return false;
}

FigureCondition parseFigureCondition(std::string_view option, std::string_view text) {
  const auto refuse = [&](const std::string& why) {
    throw StudyInputError(std::string(option) + " " + quotedForMessage(text) + ": " + why);
  };
  // The first '<' or '>' splits the name from the threshold, so a name cannot contain either.
  // "A>=3.5" gives name A, kGreaterOrEqual and threshold 3.5.
  const std::size_t at = text.find_first_of("<>");
  if (at == std::string_view::npos) refuse("takes FIGURE<X, FIGURE<=X, FIGURE>X or FIGURE>=X");
  FigureCondition condition;
  condition.text = std::string(text);
  const bool orEqual = at + 1 < text.size() && text[at + 1] == '=';
  if (text[at] == '<') {
    condition.comparison = orEqual ? Comparison::kLessOrEqual : Comparison::kLess;
  } else {
    condition.comparison = orEqual ? Comparison::kGreaterOrEqual : Comparison::kGreater;
  }
  const std::string_view name = text.substr(0, at);
  condition.figure = findFigure(name);
  if (condition.figure == nullptr) refuse("no figure is called " + quotedForMessage(name));
  const std::string_view number = text.substr(at + (orEqual ? 2 : 1));
  const char* end = number.data() + number.size();
  // from_chars takes no leading '+' or blanks, so "A< 3" is refused. "inf" and "nan" parse, but
  // the isfinite check refuses them.
  const auto [stop, error] = std::from_chars(number.data(), end, condition.threshold);
  if (number.empty() || error != std::errc() || stop != end ||
      !std::isfinite(condition.threshold)) {
    refuse("the threshold must be a number");
  }
  return condition;
}

}  // namespace linkwright
