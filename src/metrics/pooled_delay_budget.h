#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "metrics/delay_budget.h"

namespace linkwright {

// The delay figures over the played packets of any number of runs, in memory
// that does not grow with the packets. Means and the maximum are exact (the
// sums are formed in the order DelayBudgetRecorder forms them, so they are the
// same numbers); so is every figure of a single run, whose packets are kept
// until a second run comes. Over more runs a percentile is read from a
// histogram of bins kBinWidthMs wide, and is within half a bin of the exact
// value.
class PooledDelayBudget {
 public:
  static constexpr double kBinsPerMs = 2048;
  static constexpr double kBinWidthMs = 1 / kBinsPerMs;  // about 0.00049 ms

  PooledDelayBudget();
  ~PooledDelayBudget();
  PooledDelayBudget(const PooledDelayBudget&) = delete;
  PooledDelayBudget& operator=(const PooledDelayBudget&) = delete;

  // Takes the played packets of one run.
  void add(const DelayBudgetRecorder& run);
  // Takes a packet of a run with these parameters, as a recorder would (only
  // played packets count), without keeping it; endRun ends the run.
  void record(const PacketOutcome& packet, const RunParameters& parameters);
  // Ends a run whose packets record took; `runFigures`: the run's own figures
  // (none without a played packet), kept for while it is the only run.
  void endRun(const std::optional<DelayFigures>& runFigures);
  // Over every packet taken; none without a played packet.
  std::optional<DelayFigures> figures() const;

 private:
  // Counts by bin, in pages of bins allocated where values fall.
  class Histogram {
   public:
    void add(double valueMs);
    // The centre of the bin that holds the value of nearest rank `rank`
    // (from 1) among `count` values.
    double atRank(std::size_t rank) const;

   private:
    static constexpr std::size_t kPageBins = 4096;
    using Page = std::array<std::uint64_t, kPageBins>;
    std::unordered_map<std::int64_t, std::unique_ptr<Page>> pages_;
    std::int64_t lastIndex_ = 0;
    Page* last_ = nullptr;
  };

  // One column of values, as DelayBudgetRecorder sums it: four lanes by
  // position, and the last values that do not fill a group of four.
  struct Column {
    void add(double value);
    double sum() const;

    std::array<double, 4> lanes{};
    std::array<double, 3> pending{};
    std::size_t pendingCount = 0;
    std::size_t count = 0;
    double first = 0;
    bool allSame = true;
    bool sawNaN = false;
    double minimum = 0;
    double maximum = 0;
    Histogram histogram;
  };

  static constexpr std::size_t kColumns = DelayBudgetRecorder::kColumns;
  using FixedParts = DelayBudgetRecorder::FixedParts;

  std::size_t runs_ = 0;
  std::optional<DelayBudgetRecorder> onlyRun_;  // exact figures while there is one
  std::optional<DelayFigures> onlyRunFigures_;  // or these, of a run recorded
  std::array<Column, kColumns> columns_;
  std::vector<std::pair<FixedParts, std::size_t>> stretches_;  // parts, packets
};

}  // namespace linkwright
