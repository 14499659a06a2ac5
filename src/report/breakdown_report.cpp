#include "report/breakdown_report.h"

#include <cstdio>
#include <string_view>

#include "report/summary_table.h"

namespace linkwright {

namespace {

constexpr int kLabelWidth = 28;
constexpr int kNumberWidth = 10;

std::string padded(std::string_view text, int width, bool right) {
  std::string cell(text);
  const auto size = static_cast<int>(cell.size());
  if (size < width) {
    cell.insert(right ? cell.begin() : cell.end(), static_cast<std::size_t>(width - size), ' ');
  }
  return cell;
}

std::string number(double value, char separator) {
  return padded(summaryNumberText(value, separator), kNumberWidth, true);
}

std::string shareText(double partMs, double totalMs, char separator) {
  if (!(totalMs != 0)) return padded("n/a", 9, true);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f %%", 100 * partMs / totalMs);
  std::string text(buffer);
  if (text.rfind("-0.0 ", 0) == 0) text.erase(0, 1);
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return padded(text, 9, true);
}

std::string runsText(std::int64_t runs) {
  return std::to_string(runs) + (runs == 1 ? " run" : " runs");
}

void addDelayLines(std::vector<std::string>& lines, const DelayFigures& delay, std::int64_t runs,
                   char separator) {
  lines.push_back("Delay budget over " + std::to_string(delay.playedPackets) +
                  " played packets of " + runsText(runs) + ", in ms");
  lines.push_back(padded("part", kLabelWidth, false) + padded("mean", kNumberWidth, true) +
                  padded("p95", kNumberWidth, true) + padded("share", 9, true));
  const double totalMs = delay.mouthToEar.meanMs;
  for (std::size_t i = 0; i < kDelayPartCount; ++i) {
    const PartFigures& part = delay.parts[i];
    lines.push_back(padded(kDelayPartTable[i].label, kLabelWidth, false) +
                    number(part.meanMs, separator) + number(part.p95Ms, separator) +
                    shareText(part.meanMs, totalMs, separator));
  }
  lines.push_back(padded("Mouth-to-ear delay", kLabelWidth, false) + number(totalMs, separator) +
                  number(delay.mouthToEar.p95Ms, separator) +
                  shareText(totalMs, totalMs, separator));
  lines.push_back("  median " + summaryNumberText(delay.mouthToEar.p50Ms, separator) +
                  " ms, maximum " + summaryNumberText(delay.mouthToEar.maxMs, separator) + " ms");
  lines.push_back("G.114 band of the mean mouth-to-ear delay: " +
                  std::string(g114Word(delay.g114)));
  lines.push_back("  (acceptable up to 150 ms, caution up to 400 ms, unacceptable above)");
}

void addRatingLines(std::vector<std::string>& lines, const RatingTerms& mean, std::int64_t runs,
                    char separator) {
  lines.push_back(runs == 1 ? "R factor terms"
                            : "R factor terms, each the mean over " + runsText(runs));
  const auto row = [&](std::string_view label, const std::string& basis, const std::string& lq,
                       const std::string& cq) {
    lines.push_back(padded(label, kLabelWidth, false) + padded(basis, 14, true) +
                    padded(lq, kNumberWidth, true) + padded(cq, kNumberWidth, true));
  };
  row("", "basis", "R-LQ", "R-CQ");
  row("Base", "", summaryNumberText(mean.baseR, separator),
      summaryNumberText(mean.baseR, separator));
  row("Codec impairment Ie", "", summaryNumberText(-mean.codecIe, separator),
      summaryNumberText(-mean.codecIe, separator));
  row("Loss impairment", summaryNumberText(mean.packetLossPct, separator) + " %",
      summaryNumberText(-mean.lossImpairment, separator),
      summaryNumberText(-mean.lossImpairment, separator));
  row("Delay impairment", summaryNumberText(mean.rDelayMs, separator) + " ms", "-",
      summaryNumberText(-mean.delayImpairment, separator));
  row("Before the clamp to 0..100", "", summaryNumberText(mean.rLqUnclamped, separator),
      summaryNumberText(mean.rCqUnclamped, separator));
  row("R", "", summaryNumberText(mean.rLq, separator), summaryNumberText(mean.rCq, separator));
  lines.push_back("  loss: Ppl, the lost and discarded packets; delay: the average network delay");
  lines.push_back("  plus the jitter buffer's, charged 0.1 per ms above 100 ms");
}

}  // namespace

void BreakdownReport::addRun(const RunSummary& summary, const DelayBudgetRecorder& recorder) {
  packets_.add(recorder);
  ++runs_;
  const RatingTerms& run = summary.results.rating;
  sums_.baseR += run.baseR;
  sums_.codecIe += run.codecIe;
  sums_.packetLossPct += run.packetLossPct;
  sums_.lossImpairment += run.lossImpairment;
  sums_.rDelayMs += run.rDelayMs;
  sums_.delayImpairment += run.delayImpairment;
  sums_.rLqUnclamped += run.rLqUnclamped;
  sums_.rCqUnclamped += run.rCqUnclamped;
  sums_.rLq += run.rLq;
  sums_.rCq += run.rCq;
}

std::vector<std::string> BreakdownReport::lines(char decimalSeparator) const {
  std::vector<std::string> lines;
  if (const auto delay = packets_.figures()) {
    addDelayLines(lines, *delay, runs_, decimalSeparator);
  } else {
    lines.push_back("Delay budget: no packet was played in " + runsText(runs_) +
                    ", so there are no delay figures");
  }
  lines.emplace_back();

  const auto n = static_cast<double>(runs_ > 0 ? runs_ : 1);
  RatingTerms mean;
  mean.baseR = sums_.baseR / n;
  mean.codecIe = sums_.codecIe / n;
  mean.packetLossPct = sums_.packetLossPct / n;
  mean.lossImpairment = sums_.lossImpairment / n;
  mean.rDelayMs = sums_.rDelayMs / n;
  mean.delayImpairment = sums_.delayImpairment / n;
  mean.rLqUnclamped = sums_.rLqUnclamped / n;
  mean.rCqUnclamped = sums_.rCqUnclamped / n;
  mean.rLq = sums_.rLq / n;
  mean.rCq = sums_.rCq / n;
  addRatingLines(lines, mean, runs_, decimalSeparator);
  return lines;
}

}  // namespace linkwright
