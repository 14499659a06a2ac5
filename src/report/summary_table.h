#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/result_fields.h"
#include "run/run_simulation.h"

namespace linkwright {

// The --summary table: for each figure of the catalogue, statistics over the
// runs, one sample per run that gives the figure. Tab-separated:
//   figure unit runs mean sd min max ci95_low ci95_high
// with one line per figure named by its key, numbers with three decimals, and
// "n/a" where a statistic needs more samples than there are (the mean jitter
// of a run in which every packet was lost is no sample).
class SummaryTable {
 public:
  void addRun(const RunSummary& run);
  // A figure beyond the catalogue's (a captured stream's own count, say):
  // its line follows the catalogue's, in the order first added, when no
  // figures are picked. No value is no sample.
  void addSample(std::string_view key, std::string_view unit, std::optional<double> value);
  // The header line and the figure lines: those of `figures` (catalogue
  // indices) in that order, or every figure when none is given.
  std::vector<std::string> lines(char decimalSeparator,
                                 const std::vector<std::size_t>& figures = {}) const;

 private:
  struct OtherFigure {
    std::string key;
    std::string unit;
    std::vector<double> samples;
  };

  std::vector<std::vector<double>> samples_;  // per figure of the catalogue
  std::vector<OtherFigure> others_;
};

// A value with three decimals and the given separator ("2.930", "0.000").
std::string summaryNumberText(double value, char decimalSeparator);

}  // namespace linkwright
