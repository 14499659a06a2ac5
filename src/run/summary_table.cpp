/*
 * Gathers each run's result-field figures per field and prints them as tab-separated lines of run
 * count, mean, deviation, extremes and the 95% interval, every number at three decimals.
 */
#include "run/summary_table.h"

#include <cstdio>
#include <initializer_list>
#include <optional>

#include "output/result_field_table.h"
#include "metrics/sample_statistics.h"

namespace linkwright {

namespace {

std::string optionalText(const std::optional<double>& value, char decimalSeparator) {
  return value ? summaryNumberText(*value, decimalSeparator) : "n/a";
}

}  // namespace

std::string summaryNumberText(double value, char decimalSeparator) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text(buffer);
  // Rounding prints "-0.000" for a value such as -0.0004, so it is shown as zero instead.
  if (text == "-0.000") text = "0.000";
  for (char& c : text) {
    if (c == '.') c = decimalSeparator;
  }
  return text;
}

void SummaryTable::addRun(const RunSummary& run) {
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    // A run missing a figure adds nothing to that field, so the fields' run counts can differ.
    if (const auto figure = figureValue(run.results.figures, kResultFieldTable[i])) {
      samples_[i].push_back(*figure);
    }
  }
}

std::vector<std::string> SummaryTable::lines(char decimalSeparator) const {
  std::vector<std::string> lines{"figure\tunit\truns\tmean\tsd\tmin\tmax\tci95_low\tci95_high"};
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    const SampleStatistics statistics = describeSamples(samples_[i]);
    const ResultFieldInfo& field = kResultFieldTable[i];
    std::string line = std::string(field.name) + '\t' + std::string(field.unit) + '\t' +
                       std::to_string(statistics.count);
    // With no samples the mean, minimum and maximum read "n/a"; the deviation and the interval are
    // already optional and read "n/a" when absent.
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
