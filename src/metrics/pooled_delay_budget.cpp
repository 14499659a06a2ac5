/*
 * Pools delay figures over runs in memory that does not grow with packets. Each column keeps four
 * positional sum lanes, a minimum and maximum, NaN and all-equal flags, and a paged histogram; the
 * fixed parts are kept as run-length stretches of equal values. add takes a whole recorder's
 * packets and keeps a copy of the first run, while record and endRun take packets one at a time
 * and keep only the run's own figures. figures prefers a single run's exact figures and otherwise
 * builds them from the columns and stretches.
 */
#include "metrics/pooled_delay_budget.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <tuple>

namespace linkwright {

namespace {

// Far beyond any delay; keeps the bin index a whole number.
constexpr double kLargestBin = 4.0e18;

// For example, 1.3 ms gives floor(2662.4) = bin 2662; the clamp keeps infinite or huge values
// within int64.
std::int64_t binOf(double valueMs) {
  const double bin = std::floor(valueMs * PooledDelayBudget::kBinsPerMs);
  return static_cast<std::int64_t>(std::clamp(bin, -kLargestBin, kLargestBin));
}

}  // namespace

void PooledDelayBudget::Histogram::add(double valueMs) {
  const std::int64_t bin = binOf(valueMs);
  const auto pageBins = static_cast<std::int64_t>(kPageBins);
  // Floor division, for bins below zero.
  const std::int64_t index = bin >= 0 ? bin / pageBins : -((-bin - 1) / pageBins) - 1;
  // Values that fall on the page used last skip the hash lookup; the unique_ptr keeps each page's
  // address stable when the map rehashes.
  if (last_ == nullptr || index != lastIndex_) {
    std::unique_ptr<Page>& page = pages_[index];
    if (!page) page = std::make_unique<Page>(Page{});
    last_ = page.get();
    lastIndex_ = index;
  }
  // The offset within the page is always 0..4095; bin −1 on page −1 lands at 4095.
  ++(*last_)[static_cast<std::size_t>(bin - index * pageBins)];
}

// Pages are walked in ascending bin order, adding counts until they reach `rank`; a rank beyond
// every count gives NaN.
double PooledDelayBudget::Histogram::atRank(std::size_t rank) const {
  std::vector<std::int64_t> indices;
  indices.reserve(pages_.size());
  for (const auto& entry : pages_) indices.push_back(entry.first);
  std::sort(indices.begin(), indices.end());
  std::size_t below = 0;
  for (const std::int64_t index : indices) {
    const Page& page = *pages_.at(index);
    for (std::size_t i = 0; i < kPageBins; ++i) {
      below += page[i];
      if (below >= rank) {
        const auto bin = static_cast<double>(index * static_cast<std::int64_t>(kPageBins) +
                                             static_cast<std::int64_t>(i));
        // The bin centre: bin 2662 gives 2662.5 / 2048 ≈ 1.30005 ms.
        return (bin + 0.5) / kBinsPerMs;
      }
    }
  }
  return std::numeric_limits<double>::quiet_NaN();
}

void PooledDelayBudget::Column::add(double value) {
  if (count == 0) {
    first = value;
    minimum = value;
    maximum = value;
  }
  // NaN never equals itself, so a NaN, even as the first value, clears allSame.
  allSame = allSame && value == first;
  if (std::isnan(value)) {
    sawNaN = true;
  } else {
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
    histogram.add(value);
  }
  // The first three of each group of four wait in pending, and the fourth sends each to its lane,
  // so lane k gets the values at positions k mod 4.
  if (pendingCount == pending.size()) {
    // A group of four is complete: each value to its lane.
    for (std::size_t lane = 0; lane < pending.size(); ++lane) lanes[lane] += pending[lane];
    lanes[3] += value;
    pendingCount = 0;
  } else {
    pending[pendingCount++] = value;
  }
  ++count;
}

double PooledDelayBudget::Column::sum() const {
  double tail = lanes[0];
  for (std::size_t i = 0; i < pendingCount; ++i) tail += pending[i];
  // The leftover values go onto lane 0 first, and the pairs are grouped this way; regrouping would
  // change the last bits of the rounded sum.
  return (tail + lanes[1]) + (lanes[2] + lanes[3]);
}

PooledDelayBudget::PooledDelayBudget() = default;
PooledDelayBudget::~PooledDelayBudget() = default;

void PooledDelayBudget::add(const DelayBudgetRecorder& run) {
  ++runs_;
  // A run taken whole keeps no figures of its own; the copy of the first run is dropped as soon as
  // a second one comes.
  onlyRunFigures_.reset();
  if (runs_ == 1) {
    onlyRun_.emplace(run);
  } else {
    onlyRun_.reset();
  }
  for (std::size_t c = 0; c < kColumns; ++c) {
    for (const double value : run.column(c, 0)) columns_[c].add(value);
  }
  for (std::size_t i = 0; i < run.stretches_.size(); ++i) {
    // A stretch ends where the next begins or at the run's size; stretches with equal parts merge,
    // across runs too.
    const std::size_t end = i + 1 < run.stretches_.size() ? run.stretches_[i + 1].first : run.size_;
    const std::size_t packets = end - run.stretches_[i].first;
    const FixedParts& parts = run.stretches_[i].partsMs;
    if (!stretches_.empty() && DelayBudgetRecorder::sameParts(stretches_.back().first, parts)) {
      stretches_.back().second += packets;
    } else {
      stretches_.emplace_back(parts, packets);
    }
  }
}

void PooledDelayBudget::record(const PacketOutcome& packet, const RunParameters& parameters) {
  if (packet.fate != PacketFate::kPlayed) return;
  // The columns in the order the recorder keeps them.
  for (std::size_t c = 0;
       const double value : {packet.loggedDelay, packet.localLanMs, packet.localAccessMs,
                             packet.remoteAccessMs, packet.remoteLanMs, packet.pathVariationMs,
                             packet.drainHoldMs, packet.coreJitter, packet.flapOffset}) {
    // The list's order must match the recorder's columns, one value for each of the kColumns
    // columns.
    columns_[c++].add(value);
  }
  // While the parameters stay equal, the last stretch grows by one packet.
  const FixedParts parts{parameters.coreDelayMs, parameters.localVoiceSerializationDelay,
                         parameters.codecDelay, parameters.jitterBufferDelay};
  if (!stretches_.empty() && DelayBudgetRecorder::sameParts(stretches_.back().first, parts)) {
    ++stretches_.back().second;
  } else {
    stretches_.emplace_back(parts, 1);
  }
}

void PooledDelayBudget::endRun(const std::optional<DelayFigures>& runFigures) {
  ++runs_;
  onlyRun_.reset();
  onlyRunFigures_.reset();
  // A recorded run's own figures are kept only while it is the first run of all.
  if (runs_ == 1) onlyRunFigures_ = runFigures;
}

std::optional<DelayFigures> PooledDelayBudget::figures() const {
  if (onlyRun_) return onlyRun_->figures();
  if (runs_ == 1) return onlyRunFigures_;
  const std::size_t n = columns_[0].count;
  // Every column gets one value per played packet, so column 0's count serves for all of them.
  if (n == 0) return std::nullopt;
  DelayFigures figures;
  figures.playedPackets = static_cast<std::int64_t>(n);
  // mean, the values at the ranks, maximum: as the recorder gives them.
  const auto columnFigures = [&](const Column& column, std::initializer_list<int> percents) {
    std::vector<double> atRank;
    double mean = 0;
    double maximum = 0;
    // A constant column gives its exact value with no bin rounding; otherwise any NaN makes every
    // figure of the column NaN.
    if (column.allSame) {
      mean = column.first;
      maximum = column.first;
      atRank.assign(percents.size(), column.first);
    } else if (column.sawNaN) {
      const double nan = std::numeric_limits<double>::quiet_NaN();
      mean = nan;
      maximum = nan;
      atRank.assign(percents.size(), nan);
    } else {
      mean = column.sum() / static_cast<double>(n);
      maximum = column.maximum;
      for (const int percent : percents) {
        const double value = column.histogram.atRank(nearestRank(n, percent));
        // Clamped to the values seen, so a bin centre never reads above the maximum or below the
        // minimum.
        atRank.push_back(std::clamp(value, column.minimum, column.maximum));
      }
    }
    return std::tuple{mean, atRank, maximum};
  };
  {
    const auto [mean, atRank, maximum] = columnFigures(columns_[0], {50, 95});
    figures.mouthToEar = {mean, atRank[0], atRank[1], maximum};
  }
  for (std::size_t c = 0; c < DelayBudgetRecorder::kPacketParts.size(); ++c) {
    // Column 0 is mouth-to-ear, so the packet parts start at column 1.
    const auto [mean, atRank, maximum] = columnFigures(columns_[c + 1], {95});
    figures.parts[static_cast<std::size_t>(DelayBudgetRecorder::kPacketParts[c])] = {mean,
                                                                                     atRank[0]};
  }
  // The fixed parts as the recorder counts them: each stretch's value as many
  // times as it has packets.
  for (std::size_t f = 0; f < DelayBudgetRecorder::kFixedParts.size(); ++f) {
    std::vector<std::pair<double, std::size_t>> counted;
    for (const auto& [parts, packets] : stretches_) counted.emplace_back(parts[f], packets);
    figures.parts[static_cast<std::size_t>(DelayBudgetRecorder::kFixedParts[f])] =
        countedPartFigures(counted, n);
  }
  // The band is taken from the pooled mean mouth-to-ear delay.
  figures.g114 = g114BandOf(figures.mouthToEar.meanMs);
  return figures;
}

}  // namespace linkwright
