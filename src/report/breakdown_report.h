#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "metrics/call_quality_model.h"
#include "metrics/delay_budget.h"
#include "metrics/pooled_delay_budget.h"
#include "run/run_simulation.h"

namespace linkwright {

// --breakdown: where the delay comes from and what each impairment costs, for
// people. Over the played packets of all runs together, in memory that does
// not grow with the runs (see PooledDelayBudget); the R terms are means over
// the runs.
class BreakdownReport {
 public:
  // An ended run: its rating terms, and its played packets as `recorder`
  // holds them.
  void addRun(const RunSummary& summary, const DelayBudgetRecorder& recorder);
  // The report's lines, numbers with the given decimal separator.
  std::vector<std::string> lines(char decimalSeparator) const;

 private:
  PooledDelayBudget packets_;
  std::int64_t runs_ = 0;
  RatingTerms sums_;
};

}  // namespace linkwright
