/*
 * Gathers one sample per run for each catalogue figure, and for extra figures added by key, then
 * prints a tab-separated statistics line per figure. addRun fills samples_ by catalogue index, and
 * addSample appends to others_. lines() runs describeSamples over each list only when asked.
 */
#include "report/summary_table.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "metrics/sample_statistics.h"
#include "report/fixed_decimals.h"
#include "run/figure_catalogue.h"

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
  // Mean, min and max exist only when there are samples; sd and the interval bounds come back
  // optional and may still be absent, and each absent value prints as "n/a".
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
  return fixedDecimalsText(value, 3, decimalSeparator);
}

void SummaryTable::addRun(const RunSummary& run) {
  const auto figures = figureCatalogue();
  // Sizing to the catalogue keeps samples_ indexable by figure; a figure that gives no value for
  // this run gets no sample.
  samples_.resize(figures.size());
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (const auto value = figures[i].value(run)) samples_[i].push_back(*value);
  }
}

void SummaryTable::addSample(std::string_view key, std::string_view unit,
                             std::optional<double> value) {
  auto figure = std::find_if(others_.begin(), others_.end(),
                             [key](const OtherFigure& f) { return f.key == key; });
  if (figure == others_.end()) {
    others_.push_back(OtherFigure{std::string(key), std::string(unit), {}});
    // A repeated key shares its entry and keeps its first unit; a call with no value still
    // registers the figure, so it prints with zero runs.
    figure = others_.end() - 1;
  }
  if (value) figure->samples.push_back(*value);
}

std::vector<std::string> SummaryTable::lines(char decimalSeparator,
                                             const std::vector<std::size_t>& figures) const {
  std::vector<std::string> lines{"figure\tunit\truns\tmean\tsd\tmin\tmax\tci95_low\tci95_high"};
  const auto catalogue = figureCatalogue();
  // Stands in for a catalogue figure when no run has been added.
  static const std::vector<double> none;
  for (const std::size_t i : chosenFigures(figures)) {
    lines.push_back(figureLine(catalogue[i].key, catalogue[i].unit,
                               i < samples_.size() ? samples_[i] : none, decimalSeparator));
  }
  // Extra figures are only listed with the full catalogue, never beside a chosen subset.
  if (figures.empty()) {
    for (const OtherFigure& figure : others_) {
      lines.push_back(figureLine(figure.key, figure.unit, figure.samples, decimalSeparator));
    }
  }
  return lines;
}

}  // namespace linkwright
