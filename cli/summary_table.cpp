/*
 * Gathers each run's result figures into one sample per figure and prints them as a tab-separated
 * table of count, mean, standard deviation, range and 95 % interval. addRun derives the loss
 * percentages and the burst and gap lengths in milliseconds from the run's counters; a figure a
 * run has no value for is left out of that figure's sample, so the runs column can differ from row
 * to row.
 */
#include "summary_table.h"

#include <cstdio>
#include <initializer_list>
#include <optional>

#include "engine/run_parameters.h"
#include "sample_statistics.h"

namespace linkwright {

namespace {

// Units of the figures, in fill order of the fields.
constexpr std::array<std::string_view, kResultFieldCount> kUnits{
    "ms", "%", "%", "ms", "%", "ms", "%", "ms", "R", "R", "MOS", "MOS",
};

std::string optionalText(const std::optional<double>& value, char decimalSeparator) {
  return value ? summaryNumberText(*value, decimalSeparator) : "n/a";
}

}  // namespace

// Three fixed decimals; a small negative such as -0.0004 prints "-0.000", which becomes "0.000",
// and a ',' separator turns "1.250" into "1,250".
std::string summaryNumberText(double value, char decimalSeparator) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text(buffer);
  if (text == "-0.000") text = "0.000";
  for (char& c : text) {
    if (c == '.') c = decimalSeparator;
  }
  return text;
}

void SummaryTable::addRun(const RunSummary& run) {
  const double packets = static_cast<double>(run.packets);
  // Converts packet counts to milliseconds at the default packet rate: at 50 packets per second a
  // 3-packet burst reads as 60 ms.
  const double msPerPacket = 1000 / RunParameters{}.packetsPerSecond;
  const LossRunResult& lossRuns = run.values.lossRuns;
  const CallQualityScores& scores = run.values.scores;
  const std::array<std::optional<double>, kResultFieldCount> figures{
      run.meanJitter,
      100 * static_cast<double>(run.counters.lostCount) / packets,
      100 * static_cast<double>(run.counters.discardedCount) / packets,
      run.peakJitter,
      100 * lossRuns.burstLossFraction,
      lossRuns.burstLengthPackets * msPerPacket,
      100 * lossRuns.gapLossFraction,
      lossRuns.gapLengthPackets * msPerPacket,
      scores.rLq,
      scores.rCq,
      scores.mosLq,
      scores.mosCq,
  };
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    // Absent figures are skipped rather than counted as zero, so they do not pull the mean down.
    if (figures[i]) samples_[i].push_back(*figures[i]);
  }
}

std::vector<std::string> SummaryTable::lines(char decimalSeparator) const {
  std::vector<std::string> lines{"figure\tunit\truns\tmean\tsd\tmin\tmax\tci95_low\tci95_high"};
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    const SampleStatistics statistics = describeSamples(samples_[i]);
    std::string line = std::string(kResultFieldNames[i]) + '\t' + std::string(kUnits[i]) + '\t' +
                       std::to_string(statistics.count);
    // With no samples the mean, minimum and maximum print n/a; the deviation and interval arrive
    // already optional from describeSamples.
    const bool any = statistics.count > 0;
    for (const std::optional<double>& value :
         {any ? std::optional(statistics.mean) : std::nullopt, statistics.standardDeviation,
          any ? std::optional(statistics.minimum) : std::nullopt,
          any ? std::optional(statistics.maximum) : std::nullopt, statistics.intervalLow,
          statistics.intervalHigh}) {
      line += '\t' + optionalText(value, decimalSeparator);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace linkwright
