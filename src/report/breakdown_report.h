#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "metrics/call_quality_model.h"
#include "metrics/delay_budget.h"
#include "metrics/loss_budget.h"
#include "metrics/pooled_delay_budget.h"
#include "metrics/standard_rating.h"
#include "run/run_simulation.h"

namespace linkwright {

// --breakdown: where the delay comes from and what each impairment costs, for
// people. Over the played packets of all runs together, in memory that does
// not grow with the runs (see PooledDelayBudget); the R terms and the
// standard rating's are means over the runs; the loss budget counts the
// packets of all runs.
class BreakdownReport {
 public:
  // An ended run: its rating terms, and its played packets as `recorder`
  // holds them.
  void addRun(const RunSummary& summary, const DelayBudgetRecorder& recorder);
  // Takes the next run's packets as they come, so that no run keeps them;
  // addRun(summary) then ends that run.
  PacketObserver& packets() { return feed_; }
  // An ended run whose packets packets() took: its rating terms, and
  // summary.delay its own delay figures.
  void addRun(const RunSummary& summary);
  // The report's lines, numbers with the given decimal separator.
  std::vector<std::string> lines(char decimalSeparator) const;

 private:
  // Hands the played packets to the pooled budget.
  class PacketFeed final : public PacketObserver {
   public:
    explicit PacketFeed(PooledDelayBudget& budget) : budget_(budget) {}
    void runStarts(const RunParameters& parameters) override { parameters_ = parameters; }
    void observe(const PacketOutcome& packet, double /*runningR*/) override {
      budget_.record(packet, parameters_);
    }

   private:
    PooledDelayBudget& budget_;
    RunParameters parameters_;
  };

  void addTerms(const RunSummary& summary);

  PooledDelayBudget packets_;
  PacketFeed feed_{packets_};
  std::int64_t runs_ = 0;
  RatingTerms sums_;
  double mosCqSum_ = 0;
  StandardRating standardSums_{.burstR = 0};  // over the runs that played a packet
  std::int64_t standardRuns_ = 0;
  double codecG113Ie_ = 0;  // of the last run
  double codecG113Bpl_ = 0;
  LossBudget loss_;  // every run's that has one
  bool hasPlanning_ = false;
  bool hasLoss_ = false;
};

}  // namespace linkwright
