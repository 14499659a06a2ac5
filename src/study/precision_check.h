#pragma once

#include <cstddef>
#include <optional>

#include "study/precision_target.h"
#include "study/run_figure_store.h"

namespace linkwright {

// precisionReached after each run of a point, without going over every run
// each time. A running estimate of the interval (Welford's, in extended
// precision) settles the answer when it lies clearly on one side of the
// target; within a margin that covers the rounding of both computations
// (the estimate's, and the two-pass statistics' with the mean's size in
// (high - low) / 2), the two-pass answer is computed from the stored runs.
// So the answer, and with it a point's run count, is always precisionReached's.
class PrecisionCheck {
 public:
  explicit PrecisionCheck(const PrecisionTarget& target) : target_(target) {}

  // The target figure's value in the next run (none: the run gave none).
  void add(std::optional<double> sample);

  // Whether the values added so far reach the target; `runs` holds them, in
  // `column`, for the answer the estimate cannot settle.
  bool reached(const RunFigureStore& runs, std::size_t column);

  // How many answers took the stored runs.
  std::size_t exactChecks() const { return exactChecks_; }

 private:
  std::optional<bool> settled() const;

  PrecisionTarget target_;
  std::size_t count_ = 0;
  long double mean_ = 0;
  long double deviations_ = 0;  // sum of squared deviations from the mean
  long double squares_ = 0;     // sum of squared values
  std::optional<std::size_t> answeredAt_;
  bool answer_ = false;
  std::size_t exactChecks_ = 0;
};

}  // namespace linkwright
