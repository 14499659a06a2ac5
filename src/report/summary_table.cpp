#include "report/summary_table.h"

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "metrics/sample_statistics.h"
#include "output/result_field_table.h"

namespace linkwright {

namespace {

std::string optionalText(const std::optional<double>& value, char decimalSeparator) {
  return value ? summaryNumberText(*value, decimalSeparator) : "n/a";
}

std::string figureLine(std::string_view name, std::string_view unit,
                       const std::vector<double>& samples, char decimalSeparator) {
  const SampleStatistics statistics = describeSamples(samples);
  std::string line =
      std::string(name) + '\t' + std::string(unit) + '\t' + std::to_string(statistics.count);
  const bool any = statistics.count > 0;
  for (const std::optional<double>& value :
       {any ? std::optional(statistics.mean) : std::nullopt, statistics.standardDeviation,
        any ? std::optional(statistics.minimum) : std::nullopt,
        any ? std::optional(statistics.maximum) : std::nullopt, statistics.intervalLow,
        statistics.intervalHigh}) {
    line += '\t' + optionalText(value, decimalSeparator);
  }
  return line;
}

}  // namespace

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
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    if (const auto figure = figureValue(run.results.figures, kResultFieldTable[i])) {
      samples_[i].push_back(*figure);
    }
  }
  if (run.delay) {
    mouthToEarMeans_.push_back(run.delay->mouthToEar.meanMs);
    mouthToEarP95s_.push_back(run.delay->mouthToEar.p95Ms);
  }
}

std::vector<std::string> SummaryTable::lines(char decimalSeparator) const {
  std::vector<std::string> lines{"figure\tunit\truns\tmean\tsd\tmin\tmax\tci95_low\tci95_high"};
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    const ResultFieldInfo& field = kResultFieldTable[i];
    lines.push_back(figureLine(field.name, field.unit, samples_[i], decimalSeparator));
  }
  lines.push_back(figureLine("MouthToEar", "ms", mouthToEarMeans_, decimalSeparator));
  lines.push_back(figureLine("MouthToEarP95", "ms", mouthToEarP95s_, decimalSeparator));
  return lines;
}

}  // namespace linkwright
