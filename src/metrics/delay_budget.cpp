#include "metrics/delay_budget.h"

#include <algorithm>

namespace linkwright {

namespace {

constexpr double kAcceptableUpToMs = 150;
constexpr double kCautionUpToMs = 400;

double meanOf(std::span<const double> values) {
  double sum = 0;
  for (const double value : values) sum += value;
  return sum / static_cast<double>(values.size());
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

double nearestRankPercentile(std::span<const double> sorted, int percent) {
  // In whole numbers: p/100 * n in doubles can land a hair above a whole rank.
  const std::size_t n = sorted.size();
  const std::size_t rank = (static_cast<std::size_t>(percent) * n + 99) / 100;
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

void DelayBudgetRecorder::add(const DelayBudgetRecorder& other) {
  rows_.insert(rows_.end(), other.rows_.begin(), other.rows_.end());
}

std::optional<DelayFigures> DelayBudgetRecorder::figuresFrom(std::size_t first) const {
  if (first >= rows_.size()) return std::nullopt;
  const auto rows = std::span(rows_).subspan(first);
  DelayFigures figures;
  figures.playedPackets = static_cast<std::int64_t>(rows.size());

  std::vector<double> column(rows.size());
  const auto sortedColumn = [&](auto valueOf) {
    std::transform(rows.begin(), rows.end(), column.begin(), valueOf);
    // The mean in packet order, before sorting, so it does not depend on it.
    const double mean = meanOf(column);
    std::sort(column.begin(), column.end());
    return mean;
  };

  figures.mouthToEar.meanMs = sortedColumn([](const Row& row) { return row.mouthToEarMs; });
  figures.mouthToEar.p50Ms = nearestRankPercentile(column, 50);
  figures.mouthToEar.p95Ms = nearestRankPercentile(column, 95);
  figures.mouthToEar.maxMs = column.back();
  for (std::size_t part = 0; part < kDelayPartCount; ++part) {
    figures.parts[part].meanMs = sortedColumn([part](const Row& row) { return row.parts[part]; });
    figures.parts[part].p95Ms = nearestRankPercentile(column, 95);
  }
  figures.g114 = g114BandOf(figures.mouthToEar.meanMs);
  return figures;
}

}  // namespace linkwright
