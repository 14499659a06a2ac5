#include "report/search_table.h"

#include <optional>

#include "metrics/sample_statistics.h"
#include "report/fixed_decimals.h"
#include "run/figure_catalogue.h"

namespace linkwright {

namespace {

std::string numberOrNa(const std::optional<double>& value) {
  return value ? fixedDecimalsText(*value) : "n/a";
}

}  // namespace

std::vector<std::string> searchLines(const SearchResult& result, const SearchRange& range,
                                     const FigureCondition& condition) {
  std::vector<std::string> lines;
  const std::string name(range.setting->name);
  const std::string figure(condition.figure->key);
  const std::size_t index = figureIndex(*condition.figure);
  lines.push_back(name + "\truns\t" + figure + "_mean\t" + figure + "_ci95_low\t" + figure +
                  "_ci95_high\tmeets");
  for (std::size_t i = 0; i < result.rows.size(); ++i) {
    const StudyRow& row = result.rows[i];
    const SampleStatistics& s = row.statistics[index];
    const bool any = s.count > 0;
    const std::string meets = row.stop || !any ? "-" : condition.holds(s.mean) ? "yes" : "no";
    lines.push_back(studyNumberText(result.values[i]) + '\t' + std::to_string(row.runs) + '\t' +
                    numberOrNa(any ? std::optional(s.mean) : std::nullopt) + '\t' +
                    numberOrNa(s.intervalLow) + '\t' + numberOrNa(s.intervalHigh) + '\t' + meets);
  }
  const std::string low = studyNumberText(range.low);
  const std::string high = studyNumberText(range.high);
  switch (result.outcome) {
    case SearchOutcome::kCrossing:
      lines.push_back("crossing: " + condition.text + " from " + name + "=" +
                      studyNumberText(result.crossing) + " (not at " +
                      studyNumberText(result.lastFailing) + ")");
      break;
    case SearchOutcome::kHoldsAtLow:
      lines.push_back("crossing: none; " + condition.text + " already holds at " + name + "=" +
                      low);
      break;
    case SearchOutcome::kNeverHolds:
      lines.push_back("crossing: none; " + condition.text + " holds nowhere up to " + name + "=" +
                      high);
      break;
    case SearchOutcome::kStopped:
      lines.push_back("crossing: unknown; a point's run stopped");
      break;
  }
  if (result.outcome == SearchOutcome::kCrossing) {
    const std::string threshold = studyNumberText(condition.threshold);
    const std::string from = result.bracketLow ? name + "=" + studyNumberText(*result.bracketLow)
                                               : "below " + name + "=" + low;
    const std::string to =
        result.bracketHigh ? studyNumberText(*result.bracketHigh) : "above " + high;
    lines.push_back("uncertain: from " + from + " to " + to +
                    ", the nearest tested points on either side whose 95 % interval excludes " +
                    threshold);
  } else if (result.straddleLow) {
    lines.push_back("uncertain: the 95 % interval holds " + studyNumberText(condition.threshold) +
                    " from " + name + "=" + studyNumberText(*result.straddleLow) + " to " +
                    studyNumberText(*result.straddleHigh));
  } else {
    lines.push_back("uncertain: no evaluated point's 95 % interval holds " +
                    studyNumberText(condition.threshold));
  }
  return lines;
}

}  // namespace linkwright
