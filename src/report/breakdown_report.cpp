/*
 * Accumulates per-run figures in a BreakdownReport and prints them as two to four fixed-width
 * blocks: the delay budget and the R factor terms always, then the G.107 standard rating when any
 * run had planning figures, and the loss sources when any run had loss figures. addRun either
 * pools a DelayBudgetRecorder's packets or adds only the summary's delay through endRun. Both
 * overloads then call addTerms, which sums the rating terms and any planning figures. lines
 * divides the sums by their run counts only when printing, so runs may be added in any order and
 * lines may be called at any time. Every number is printed with the given decimal separator.
 */
#include "report/breakdown_report.h"

#include <cstdio>
#include <string_view>

#include "base/shortest_number_text.h"
#include "report/loss_budget_rows.h"
#include "report/standard_rating_rows.h"
#include "report/summary_table.h"

namespace linkwright {

namespace {

// Width of the left label column; a longer label is not cut and pushes the rest of its line to the
// right.
constexpr int kLabelWidth = 28;
constexpr int kNumberWidth = 10;

// Pads text with blanks to width, on the left when right is set; text already that long or longer
// comes back whole.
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
  // Part of the total as a percent with one decimal: 30 of 120 ms gives "25.0 %". A total of zero,
  // of either sign, gives n/a.
  if (!(totalMs != 0)) return padded("n/a", 9, true);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f %%", 100 * partMs / totalMs);
  std::string text(buffer);
  // A small negative share rounds to "-0.0 %"; the sign is dropped so that it prints as "0.0 %".
  if (text.rfind("-0.0 ", 0) == 0) text.erase(0, 1);
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return padded(text, 9, true);
}

std::string runsText(std::int64_t runs) {
  // The singular is used only for exactly one run.
  return std::to_string(runs) + (runs == 1 ? " run" : " runs");
}

void addDelayLines(std::vector<std::string>& lines, const DelayFigures& delay, std::int64_t runs,
                   char separator) {
  lines.push_back("Delay budget over " + std::to_string(delay.playedPackets) +
                  " played packets of " + runsText(runs) + ", in ms");
  lines.push_back(padded("part", kLabelWidth, false) + padded("mean", kNumberWidth, true) +
                  padded("p95", kNumberWidth, true) + padded("share", 9, true));
  // Shares are taken of the mean mouth-to-ear delay, so the total row shows 100.0 % whenever that
  // mean is not zero.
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
  // Over several runs the two means part: a long run weighs more here.
  if (runs > 1) {
    lines.push_back(
        "  means pooled over the played packets of every run; --summary's MouthToEar is the "
        "mean of the runs' means");
  }
  // The band word comes from the mean delay, not from the p95 or the maximum.
  lines.push_back("G.114 band of the mean mouth-to-ear delay: " +
                  std::string(g114Word(delay.g114)));
  lines.push_back("  (acceptable up to 150 ms, caution up to 400 ms, unacceptable above)");
}

void addRatingLines(std::vector<std::string>& lines, const RatingTerms& mean, std::int64_t runs,
                    char separator) {
  // A single run's terms are its own values, so the title mentions no mean.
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
  // Impairments are printed negated, so each row reads as what it adds to R.
  row("Codec impairment Ie", "", summaryNumberText(-mean.codecIe, separator),
      summaryNumberText(-mean.codecIe, separator));
  row("Loss impairment", summaryNumberText(mean.packetLossPct, separator) + " %",
      summaryNumberText(-mean.lossImpairment, separator),
      summaryNumberText(-mean.lossImpairment, separator));
  // The delay impairment applies only to R-CQ, so the R-LQ column shows "-" on this row.
  row("Delay impairment", summaryNumberText(mean.rDelayMs, separator) + " ms", "-",
      summaryNumberText(-mean.delayImpairment, separator));
  row("Before the clamp to 0..100", "", summaryNumberText(mean.rLqUnclamped, separator),
      summaryNumberText(mean.rCqUnclamped, separator));
  row("R", "", summaryNumberText(mean.rLq, separator), summaryNumberText(mean.rCq, separator));
  lines.push_back("  loss: Ppl, the lost and discarded packets; delay: the average network delay");
  lines.push_back("  plus the jitter buffer's, charged 0.1 per ms above 100 ms");
}

// A constant as its shortest text, with the report's separator.
std::string constantText(double value, char separator) {
  // Shortest round-trip text keeps the codec constants as they are stored, with no fixed decimals.
  std::string text = shortestNumberText(value);
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

void addStandardLines(std::vector<std::string>& lines, const StandardRating& standard,
                      std::int64_t standardRuns, std::int64_t runs, const RatingTerms& model,
                      double modelMosCq, char separator) {
  std::string title = "Standard rating (ITU-T G.107) beside R-CQ";
  // The title names the divisor: the runs that played packets when there are fewer of them than
  // runs, otherwise the run count when it is above one.
  if (standardRuns != runs) {
    title += ", each the mean over the " + runsText(standardRuns) + " of " + std::to_string(runs) +
             " that played packets";
  } else if (runs > 1) {
    title += ", each the mean over " + runsText(runs);
  }
  lines.push_back(title);
  const auto row = [&](std::string_view label, const std::string& g107, const std::string& cq) {
    lines.push_back(padded(label, kLabelWidth, false) + padded(g107, kNumberWidth, true) +
                    padded(cq, kNumberWidth, true));
  };
  const auto num = [separator](double value) { return summaryNumberText(value, separator); };
  row("", std::string(kStandardRatingColumn), std::string(kModelRatingColumn));
  for (const StandardRatingRow& terms : standardRatingRows(standard, model, modelMosCq)) {
    // A row with no model counterpart prints "-" in the R-CQ column.
    row(terms.label, num(terms.standard), terms.model ? num(*terms.model) : "-");
  }
  lines.push_back("  G.107 with its default values (narrowband, A = 0): the delay is Ta, the");
  lines.push_back("  mean mouth-to-ear delay of the played packets (T = Ta, Tr = 2 Ta); base Ro");
  lines.push_back("  94.77 less Is 1.41; the codec's Ie " +
                  constantText(standard.codecIe, separator) + " and Bpl " +
                  constantText(standard.codecBpl, separator) + " from ITU-T G.113 Appendix I;");
  lines.push_back("  R not clamped; MOS = 1 + 0.035 R + 7e-6 R (R - 60) (100 - R) for R 0 to 100");
  lines.push_back("  R-CQ: the delay is the jitter buffer's running average of the arriving");
  lines.push_back("  packets' network delay (each weighted 1/16) as it stands after the last");
  lines.push_back("  packet, plus the buffer, charged 0.1 per ms above 100 ms in the Idd row;");
  lines.push_back("  base 93; no burst ratio; R clamped to 0..100;");
  lines.push_back("  MOS = 1 + 0.033 R + 7e-6 R (R - 60) (100 - R)");
}

std::string percentText(std::int64_t count, std::int64_t total, int decimals, char separator) {
  // A zero total gives "n/a" instead of a division by zero; otherwise 3 of 2000 at 3 decimals
  // gives "0.150 %".
  if (total == 0) return "n/a";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f %%", decimals,
                100 * static_cast<double>(count) / static_cast<double>(total));
  std::string text(buffer);
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

void addLossLines(std::vector<std::string>& lines, const LossBudget& loss, std::int64_t runs,
                  char separator) {
  lines.push_back("Where the loss comes from, over " + std::to_string(loss.packets) +
                  " packets of " + runsText(runs));
  // The share column divides by the impaired packets (lost and discarded), so it differs from the
  // column of all packets.
  const std::int64_t impaired = loss.impairedPackets();
  const auto row = [&](std::string_view label, const std::string& packets,
                       const std::string& ofPackets, const std::string& share,
                       const std::string& every) {
    std::string line = padded(label, kLabelWidth, false) + padded(packets, kNumberWidth, true) +
                       padded(ofPackets, 14, true) + padded(share, 10, true);
    // The any column is left off for a stage with no everyStage count, so that line ends at its
    // share.
    if (!every.empty()) line += padded(every, kNumberWidth, true);
    lines.push_back(line);
  };
  const auto counted = [&](std::string_view label, std::int64_t count, const std::string& every) {
    row(label, std::to_string(count), percentText(count, loss.packets, 3, separator),
        percentText(count, impaired, 1, separator), every);
  };
  row("stage", "packets", "% of packets", "share", "any");
  for (const LossBudgetRow& stage : lossBudgetRows(loss)) {
    counted(stage.label, stage.packets,
            stage.everyStage ? std::to_string(*stage.everyStage) : std::string());
  }
  lines.push_back("  packets: each lost packet at the first stage on the path that lost it;");
  lines.push_back("  any: every stage that lost it, so a packet lost twice counts twice there;");
  lines.push_back("  share: of the lost and discarded packets");
}

}  // namespace

void BreakdownReport::addRun(const RunSummary& summary, const DelayBudgetRecorder& recorder) {
  // The recorder's packets are pooled into the delay figures.
  packets_.add(recorder);
  addTerms(summary);
}

void BreakdownReport::addRun(const RunSummary& summary) {
  // Without a recorder, only the summary's delay is added, through endRun.
  packets_.endRun(summary.delay);
  addTerms(summary);
}

void BreakdownReport::addTerms(const RunSummary& summary) {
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
  mosCqSum_ += summary.results.scores.mosCq;
  // A run without planning figures adds only its rating terms and the MOS-CQ.
  if (!summary.planning) return;
  hasPlanning_ = true;
  if (summary.planning->loss) {
    hasLoss_ = true;
    loss_.add(*summary.planning->loss);
  }
  if (const auto& standard = summary.planning->standard) {
    // standardRuns_ counts only the runs that have a standard rating; lines divides these sums by
    // it, not by runs_.
    ++standardRuns_;
    standardSums_.taMs += standard->taMs;
    standardSums_.ppl += standard->ppl;
    standardSums_.burstR += standard->burstR;
    standardSums_.idte += standard->idte;
    standardSums_.idle += standard->idle;
    standardSums_.idd += standard->idd;
    standardSums_.ieEff += standard->ieEff;
    standardSums_.r += standard->r;
    standardSums_.mos += standard->mos;
    // The codec constants are not averaged: the values from the last such run are kept.
    codecG113Ie_ = standard->codecIe;
    codecG113Bpl_ = standard->codecBpl;
  }
}

std::vector<std::string> BreakdownReport::lines(char decimalSeparator) const {
  std::vector<std::string> lines;
  // When figures() gives no value, a single sentence replaces the delay block.
  if (const auto delay = packets_.figures()) {
    addDelayLines(lines, *delay, runs_, decimalSeparator);
  } else {
    lines.push_back("Delay budget: no packet was played in " + runsText(runs_) +
                    ", so there are no delay figures");
  }
  lines.emplace_back();

  // With no runs the divisor is 1, so there is no division by zero and the means are the sums as
  // they stand.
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
  // Without any planning figures the report ends after the rating terms.
  if (!hasPlanning_) return lines;

  lines.emplace_back();
  if (standardRuns_ == 0) {
    lines.push_back("Standard rating: no packet was played in " + runsText(runs_) +
                    ", so there is no mouth-to-ear delay to rate");
  } else {
    const auto k = static_cast<double>(standardRuns_);
    StandardRating standard;
    standard.taMs = standardSums_.taMs / k;
    standard.ppl = standardSums_.ppl / k;
    standard.burstR = standardSums_.burstR / k;
    standard.codecIe = codecG113Ie_;
    standard.codecBpl = codecG113Bpl_;
    standard.idte = standardSums_.idte / k;
    standard.idle = standardSums_.idle / k;
    standard.idd = standardSums_.idd / k;
    standard.ieEff = standardSums_.ieEff / k;
    standard.r = standardSums_.r / k;
    standard.mos = standardSums_.mos / k;
    // The MOS-CQ passed here is the mean over all runs, while the standard figures are means over
    // standardRuns_ only.
    addStandardLines(lines, standard, standardRuns_, runs_, mean, mosCqSum_ / n, decimalSeparator);
  }
  // The loss block appears only when at least one run carried loss figures.
  if (hasLoss_) {
    lines.emplace_back();
    addLossLines(lines, loss_, runs_, decimalSeparator);
  }
  return lines;
}

}  // namespace linkwright
