#pragma once

#include <array>
#include <string>
#include <vector>

#include "output/result_fields.h"
#include "run/run_simulation.h"

namespace linkwright {

// The --summary table: for each of the twelve figures behind the result
// fields, statistics over the runs, one sample per run. Tab-separated:
//   figure unit runs mean sd min max ci95_low ci95_high
// with one line per figure named by its result field, numbers with three
// decimals, and "n/a" where a statistic needs more samples than there are
// (the mean jitter of a run in which every packet was lost is no sample).
// After the twelve, MouthToEar and MouthToEarP95: each run's mean and 95th
// percentile mouth-to-ear delay, from runs that played a packet.
class SummaryTable {
 public:
  void addRun(const RunSummary& run);
  // The header line and the figure lines.
  std::vector<std::string> lines(char decimalSeparator) const;

 private:
  std::array<std::vector<double>, kResultFieldCount> samples_;
  std::vector<double> mouthToEarMeans_;
  std::vector<double> mouthToEarP95s_;
};

// A value with three decimals and the given separator ("2.930", "0.000").
std::string summaryNumberText(double value, char decimalSeparator);

}  // namespace linkwright
