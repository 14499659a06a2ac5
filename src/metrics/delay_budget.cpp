#include "metrics/delay_budget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace linkwright {

namespace {

constexpr double kAcceptableUpToMs = 150;
constexpr double kCautionUpToMs = 400;

// The rank-th smallest value (from 1), found among all the values.
double selectAmongAll(std::span<const double> values, std::size_t rank) {
  std::vector<double> copy(values.begin(), values.end());
  const auto at = copy.begin() + static_cast<std::ptrdiff_t>(rank - 1);
  std::nth_element(copy.begin(), at, copy.end());
  return *at;
}

// Smaller columns are searched whole.
constexpr std::size_t kSampledFrom = 512;

// One value in so many goes into the sample that guesses where a rank lies:
// some n^(2/3) of them, which balances ordering the sample against ordering
// the values its guess leaves.
std::size_t sampleStep(std::size_t n) {
  return std::max<std::size_t>(8, static_cast<std::size_t>(std::cbrt(static_cast<double>(n))));
}

// Where the rank-th smallest value likely lies, by a sample of the values:
// some three standard deviations of the sample's rank either side. A miss
// costs time, not exactness. Without a usable sample, everywhere.
std::pair<double, double> likelyBracket(std::span<const double> values, std::size_t rank,
                                        std::vector<double>& sample) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const std::size_t n = values.size();
  if (n < kSampledFrom) return {-kInfinity, kInfinity};
  sample.clear();
  double lowest = values.front();
  double highest = values.front();
  const std::size_t step = sampleStep(n);
  for (std::size_t i = 0; i < n; i += step) {
    const double value = values[i];
    if (std::isnan(value)) return {-kInfinity, kInfinity};
    sample.push_back(value);
    if (value < lowest) lowest = value;
    if (value > highest) highest = value;
  }
  const double share = static_cast<double>(rank) / static_cast<double>(n);
  // High ranks leave the top open, so that the bracket holds the largest
  // value as well.
  const bool highRank = share >= 0.9;
  // A sample of one value, as a part that seldom varies gives: look there.
  if (lowest == highest) return {lowest, highRank ? kInfinity : highest};
  const auto m = static_cast<double>(sample.size());
  const double centre = share * m - 1;
  const double margin = 3 * std::sqrt(m * share * (1 - share)) + 1;
  const double low = std::floor(centre - margin);
  const double high = std::ceil(centre + margin);
  // Only the two ends are needed, not the sample in order.
  const auto at = [&sample](double index) {
    const auto position = sample.begin() + static_cast<std::ptrdiff_t>(index);
    std::nth_element(sample.begin(), position, sample.end());
    return *position;
  };
  return {low < 0 ? -kInfinity : at(low), highRank || high >= m ? kInfinity : at(high)};
}

// A bracket (from, to] around a rank's likely value, and what a pass finds
// of it: how many values lie below from, how many equal it, and those in the
// bracket. The values equal to from are counted, not kept: delays often
// repeat one value many times, and the guess often lands on it.
struct Bracket {
  double from = 0;
  double to = 0;
  std::size_t below = 0;
  std::size_t atFrom = 0;
  std::size_t count = 0;
  double* values = nullptr;  // room for every value and one more; the first count are kept
};

// One pass over the column: its sum, and what each bracket holds. Four
// values a step, each with its own sum, and no branch but the loop's: the
// pass is most of what the figures cost. A bracket open above needs fewer
// comparisons: what is not in it nor at its foot lies below it. Kept out of
// line, where the compiler keeps its running values in registers.
template <std::size_t Ranks, bool OpenAbove>
[[gnu::noinline]] double passOver(std::span<const double> values,
                                  std::array<Bracket, Ranks>& brackets) {
  double sums[4] = {0, 0, 0, 0};
  double from[Ranks];
  double to[Ranks];
  double* kept[Ranks];
  std::size_t below[Ranks];
  std::size_t atFrom[Ranks];
  std::size_t count[Ranks];
  for (std::size_t r = 0; r < Ranks; ++r) {
    from[r] = brackets[r].from;
    to[r] = brackets[r].to;
    kept[r] = brackets[r].values;
    below[r] = 0;
    atFrom[r] = 0;
    count[r] = 0;
  }
  const auto take = [&](double value) {
    for (std::size_t r = 0; r < Ranks; ++r) {
      if constexpr (!OpenAbove) below[r] += static_cast<std::size_t>(value < from[r]);
      atFrom[r] += static_cast<std::size_t>(value == from[r]);
      // Every value is written, and only those in the bracket kept.
      kept[r][count[r]] = value;
      if constexpr (OpenAbove) {
        count[r] += static_cast<std::size_t>(from[r] < value);
      } else {
        count[r] += static_cast<std::size_t>((from[r] < value) & (value <= to[r]));
      }
    }
  };
  const std::size_t n = values.size();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    for (std::size_t lane = 0; lane < 4; ++lane) {
      sums[lane] += values[i + lane];
      take(values[i + lane]);
    }
  }
  for (; i < n; ++i) {
    sums[0] += values[i];
    take(values[i]);
  }
  for (std::size_t r = 0; r < Ranks; ++r) {
    brackets[r].below = OpenAbove ? n - atFrom[r] - count[r] : below[r];
    brackets[r].atFrom = atFrom[r];
    brackets[r].count = count[r];
  }
  return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

// What a figure needs of a column: its mean, the values at one or two ranks
// and, when asked for, its largest value.
template <std::size_t Ranks>
struct ColumnFigures {
  double mean = 0;
  std::array<double, Ranks> atRank{};
  double maximum = 0;
};

// Room the column figures reuse from column to column: the sample, and the
// brackets with room for every value and one more each.
template <std::size_t Ranks>
struct Scratch {
  Scratch(std::vector<double>& room, std::size_t n) {
    if (room.size() < Ranks * (n + 1)) room.resize(Ranks * (n + 1));
    for (std::size_t r = 0; r < Ranks; ++r) brackets[r].values = room.data() + r * (n + 1);
  }
  std::vector<double> sample;
  std::array<Bracket, Ranks> brackets;
};

// One pass over the column finds its mean and the values in the likely
// bracket of each rank; where a rank falls among them its value is found
// there, otherwise among all the values. The last rank's bracket, when open
// above, holds the largest value. NaN throughout for a column that holds a
// NaN.
template <std::size_t Ranks>
ColumnFigures<Ranks> columnFigures(std::span<const double> values,
                                   const std::array<std::size_t, Ranks>& ranks, bool withMaximum,
                                   Scratch<Ranks>& scratch) {
  const std::size_t n = values.size();
  ColumnFigures<Ranks> figures;
  // A column that never varies, as a part the path leaves out: its own
  // value, exactly, and no pass to find it.
  const double first = values.front();
  if (std::all_of(values.begin(), values.end(), [first](double value) { return value == first; })) {
    figures.mean = first;
    figures.maximum = first;
    figures.atRank.fill(first);
    return figures;
  }

  for (std::size_t r = 0; r < Ranks; ++r) {
    Bracket& bracket = scratch.brackets[r];
    std::tie(bracket.from, bracket.to) = likelyBracket(values, ranks[r], scratch.sample);
  }
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const bool openAbove =
      std::all_of(scratch.brackets.begin(), scratch.brackets.end(),
                  [](const Bracket& bracket) { return bracket.to == kInfinity; });
  const double sum = openAbove ? passOver<Ranks, true>(values, scratch.brackets)
                               : passOver<Ranks, false>(values, scratch.brackets);
  // A NaN makes the sum NaN; only then is one looked for.
  if (std::isnan(sum) &&
      std::any_of(values.begin(), values.end(), [](double value) { return std::isnan(value); })) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    figures.mean = nan;
    figures.maximum = nan;
    figures.atRank.fill(nan);
    return figures;
  }
  const Bracket& top = scratch.brackets[Ranks - 1];
  figures.mean = sum / static_cast<double>(n);
  if (withMaximum) {
    // Every value from on is either from or kept.
    const double* const kept = top.values;
    const bool holdsTop = top.to == std::numeric_limits<double>::infinity() && top.atFrom > 0;
    figures.maximum =
        !holdsTop ? *std::max_element(values.begin(), values.end())
        : top.count > 0
            ? std::max(top.from,
                       *std::max_element(kept, kept + static_cast<std::ptrdiff_t>(top.count)))
            : top.from;
  }
  for (std::size_t r = 0; r < Ranks; ++r) {
    Bracket& bracket = scratch.brackets[r];
    const std::size_t rank = ranks[r];
    if (rank <= bracket.below) {
      figures.atRank[r] = selectAmongAll(values, rank);
    } else if (rank <= bracket.below + bracket.atFrom) {
      figures.atRank[r] = bracket.from;
    } else if (rank <= bracket.below + bracket.atFrom + bracket.count) {
      double* const begin = bracket.values;
      const auto at =
          begin + static_cast<std::ptrdiff_t>(rank - bracket.below - bracket.atFrom - 1);
      std::nth_element(begin, at, begin + static_cast<std::ptrdiff_t>(bracket.count));
      figures.atRank[r] = *at;
    } else {
      figures.atRank[r] = selectAmongAll(values, rank);
    }
  }
  return figures;
}

}  // namespace

G114Band g114BandOf(double delayMs) {
  if (delayMs <= kAcceptableUpToMs) return G114Band::kAcceptable;
  if (delayMs <= kCautionUpToMs) return G114Band::kCaution;
  return G114Band::kUnacceptable;
}

std::string_view g114Word(G114Band band) {
  switch (band) {
    case G114Band::kAcceptable:
      return "acceptable";
    case G114Band::kCaution:
      return "caution";
    case G114Band::kUnacceptable:
      return "unacceptable";
  }
  return {};
}

std::size_t nearestRank(std::size_t n, int percent) {
  // In whole numbers: p / 100 * n in doubles can land a hair above a rank.
  const std::size_t rank = (static_cast<std::size_t>(percent) * n + 99) / 100;
  return std::max<std::size_t>(rank, 1);
}

PartFigures countedPartFigures(std::vector<std::pair<double, std::size_t>>& counted,
                               std::size_t n) {
  PartFigures figure;
  double sum = 0;
  bool same = true;
  for (const auto& [value, count] : counted) {
    sum += value * static_cast<double>(count);
    same = same && value == counted.front().first;
  }
  // A part that never changed keeps its value exactly.
  figure.meanMs = same ? counted.front().first : sum / static_cast<double>(n);
  std::sort(counted.begin(), counted.end());
  const std::size_t rank = nearestRank(n, 95);
  std::size_t below = 0;
  for (const auto& [value, count] : counted) {
    figure.p95Ms = value;
    below += count;
    if (below >= rank) break;
  }
  return figure;
}

double nearestRankPercentile(std::span<const double> values, int percent) {
  std::vector<double> room;
  Scratch<1> scratch(room, values.size());
  return columnFigures<1>(values, {nearestRank(values.size(), percent)}, false, scratch).atRank[0];
}

void DelayBudgetRecorder::grow(std::size_t atLeast) {
  const std::size_t capacity = std::max({atLeast, 2 * capacity_, std::size_t{1024}});
  std::vector<double> values(kColumns * capacity);
  for (std::size_t c = 0; c < kColumns; ++c) {
    std::copy_n(values_.begin() + static_cast<std::ptrdiff_t>(c * capacity_), size_,
                values.begin() + static_cast<std::ptrdiff_t>(c * capacity));
  }
  values_ = std::move(values);
  capacity_ = capacity;
}

void DelayBudgetRecorder::add(const DelayBudgetRecorder& other) {
  for (const Stretch& stretch : other.stretches_) {
    if (stretches_.empty() || !sameParts(stretches_.back().partsMs, stretch.partsMs)) {
      stretches_.push_back({size_ + stretch.first, stretch.partsMs});
    }
  }
  if (size_ + other.size_ > capacity_) grow(size_ + other.size_);
  for (std::size_t c = 0; c < kColumns; ++c) {
    const std::span<const double> from = other.column(c, 0);
    std::copy(from.begin(), from.end(),
              values_.begin() + static_cast<std::ptrdiff_t>(c * capacity_ + size_));
  }
  size_ += other.size_;
}

std::optional<DelayFigures> DelayBudgetRecorder::figuresFrom(std::size_t first) const {
  if (first >= size_) return std::nullopt;
  DelayFigures figures;
  const std::size_t n = size_ - first;
  figures.playedPackets = static_cast<std::int64_t>(n);
  {
    Scratch<2> scratch(workspace_, n);
    const ColumnFigures<2> total =
        columnFigures<2>(column(0, first), {nearestRank(n, 50), nearestRank(n, 95)}, true, scratch);
    figures.mouthToEar = {total.mean, total.atRank[0], total.atRank[1], total.maximum};
  }
  {
    Scratch<1> scratch(workspace_, n);
    for (std::size_t c = 0; c < kPacketParts.size(); ++c) {
      const ColumnFigures<1> part =
          columnFigures<1>(column(c + 1, first), {nearestRank(n, 95)}, false, scratch);
      figures.parts[static_cast<std::size_t>(kPacketParts[c])] = {part.mean, part.atRank[0]};
    }
  }

  // The fixed parts: each stretch's value as many times as it has packets.
  std::vector<std::pair<double, std::size_t>> counted;
  for (std::size_t f = 0; f < kFixedParts.size(); ++f) {
    counted.clear();
    for (std::size_t i = 0; i < stretches_.size(); ++i) {
      const std::size_t end = i + 1 < stretches_.size() ? stretches_[i + 1].first : size_;
      const std::size_t begin = std::max(stretches_[i].first, first);
      if (begin < end) counted.emplace_back(stretches_[i].partsMs[f], end - begin);
    }
    figures.parts[static_cast<std::size_t>(kFixedParts[f])] = countedPartFigures(counted, n);
  }
  figures.g114 = g114BandOf(figures.mouthToEar.meanMs);
  return figures;
}

}  // namespace linkwright
