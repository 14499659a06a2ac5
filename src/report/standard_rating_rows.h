#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "metrics/call_quality_model.h"
#include "metrics/standard_rating.h"

namespace linkwright {

// What a row of the standard rating's table measures, so that each front
// end can give it its own decimals.
enum class StandardRowUnit { kMs, kPercent, kRatio, kRTerm, kMos };

// One row of the standard rating beside the model's R-CQ: a term of G.107
// and the model's counterpart, if it has one.
struct StandardRatingRow {
  std::string_view label;
  StandardRowUnit unit = StandardRowUnit::kRTerm;
  double standard = 0;
  std::optional<double> model;  // none where the model has no such term
};

inline constexpr std::string_view kStandardRatingColumn = "G.107";
inline constexpr std::string_view kModelRatingColumn = "R-CQ";
inline constexpr std::size_t kStandardRatingRowCount = 10;

// The rows in the order every report shows them; impairments as what they
// take from R (negative).
std::array<StandardRatingRow, kStandardRatingRowCount> standardRatingRows(
    const StandardRating& standard, const RatingTerms& model, double modelMosCq);

}  // namespace linkwright
