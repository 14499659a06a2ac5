/*
 * Renders a threshold search: a tab-separated table of the tested values, with each shown figure's
 * mean and 95 % interval and whether the condition holds, followed by lines stating the crossing
 * and its uncertainty. searchOutcomeRecord states the same outcome as one JSON object. searchMeets
 * gives the per-point verdicts that the table's last column shows.
 */
#include "report/search_table.h"

#include <optional>

#include "metrics/sample_statistics.h"
#include "report/fixed_decimals.h"
#include "report/study_row_format.h"
#include "run/figure_catalogue.h"

namespace linkwright {

namespace {

// Three decimals by default; a missing value shows as "n/a".
std::string numberOrNa(const std::optional<double>& value) {
  return value ? fixedDecimalsText(*value) : "n/a";
}

}  // namespace

std::vector<std::string> searchMeets(const SearchResult& result, const FigureCondition& condition) {
  // The condition's figure picks which statistics each verdict reads.
  const std::size_t index = figureIndex(*condition.figure);
  std::vector<std::string> meets;
  for (const StudyRow& row : result.rows) {
    const SampleStatistics& s = row.statistics[index];
    // A stopped point, or one with no samples, gets an empty verdict; otherwise the condition is
    // tested on the mean.
    meets.emplace_back(row.stop || s.count == 0 ? "" : condition.holds(s.mean) ? "yes" : "no");
  }
  return meets;
}

std::vector<std::string> searchLines(const SearchResult& result, const SearchRange& range,
                                     const FigureCondition& condition,
                                     const std::vector<std::size_t>& figures) {
  std::vector<std::string> lines;
  const std::string name(range.setting->name);
  // Without chosen figures, the table shows only the figure the condition tests.
  const std::vector<std::size_t> shown =
      figures.empty() ? std::vector<std::size_t>{figureIndex(*condition.figure)} : figures;
  std::string header = name + "\truns";
  for (const std::size_t f : shown) {
    const std::string figure(figureCatalogue()[f].key);
    // Three columns per figure: figure_mean, figure_ci95_low and figure_ci95_high.
    header += '\t' + figure + "_mean\t" + figure + "_ci95_low\t" + figure + "_ci95_high";
  }
  lines.push_back(header + "\tmeets");
  const std::vector<std::string> meets = searchMeets(result, condition);
  for (std::size_t i = 0; i < result.rows.size(); ++i) {
    const StudyRow& row = result.rows[i];
    // result.values is parallel to result.rows and holds the tested value of each point.
    std::string line = studyNumberText(result.values[i]) + '\t' + std::to_string(row.runs);
    for (const std::size_t f : shown) {
      const SampleStatistics& s = row.statistics[f];
      // The mean needs samples; the interval bounds are shown or marked "n/a" on their own.
      const bool any = s.count > 0;
      line += '\t' + numberOrNa(any ? std::optional(s.mean) : std::nullopt) + '\t' +
              numberOrNa(s.intervalLow) + '\t' + numberOrNa(s.intervalHigh);
    }
    // An empty verdict shows as "-", so every cell has text.
    lines.push_back(line + '\t' + (meets[i].empty() ? "-" : meets[i]));
  }
  // The outcome lines follow the table's rows.
  for (std::string& line : searchOutcomeLines(result, range, condition))
    lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> searchOutcomeLines(const SearchResult& result, const SearchRange& range,
                                            const FigureCondition& condition) {
  std::vector<std::string> lines;
  const std::string name(range.setting->name);
  const std::string low = studyNumberText(range.low);
  const std::string high = studyNumberText(range.high);
  switch (result.outcome) {
    case SearchOutcome::kCrossing:
      // Names the first value where the condition holds and the tested value before it where it
      // fails. For crossing 2 and lastFailing 1.5, the line ends "from <name>=2 (not at 1.5)".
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
  // A second line, about uncertainty, always follows the outcome line.
  if (result.outcome == SearchOutcome::kCrossing) {
    const std::string threshold = studyNumberText(condition.threshold);
    // A side with no bracketing point falls back to the range's own edge, worded as "below" or
    // "above" it.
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

std::string searchOutcomeRecord(const SearchResult& result, const SearchRange& range,
                                const FigureCondition& condition) {
  const auto number = [](const std::optional<double>& value) {
    return value ? studyNumberText(*value) : std::string("null");
  };
  // The crossing, last-failing and bracket members are null unless the outcome is a crossing; the
  // straddle members are written as they stand.
  const bool crossing = result.outcome == SearchOutcome::kCrossing;
  // Any outcome that is not a crossing, holds_at_low or never_holds is written as "stopped".
  const char* outcome = crossing                                       ? "crossing"
                        : result.outcome == SearchOutcome::kHoldsAtLow ? "holds_at_low"
                        : result.outcome == SearchOutcome::kNeverHolds ? "never_holds"
                                                                       : "stopped";
  return "{\"search\": " + jsonString(outcome) + ", \"condition\": " + jsonString(condition.text) +
         ", \"setting\": " + jsonString(std::string(range.setting->name)) +
         ", \"crossing\": " + number(crossing ? std::optional(result.crossing) : std::nullopt) +
         ", \"last_failing\": " +
         number(crossing ? std::optional(result.lastFailing) : std::nullopt) +
         ", \"bracket_low\": " + number(crossing ? result.bracketLow : std::nullopt) +
         ", \"bracket_high\": " + number(crossing ? result.bracketHigh : std::nullopt) +
         ", \"straddle_low\": " + number(result.straddleLow) +
         ", \"straddle_high\": " + number(result.straddleHigh) + "}";
}

}  // namespace linkwright
