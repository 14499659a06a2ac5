/*
 * Renders one best-point comparison two ways from the same BestPoint, StudyRow and StudyAxis data:
 * bestPointLines as readable lines with numbers at the figure's decimals, and bestPointRecord as
 * one JSON object with unrounded numbers. Both find the best row through best.best and read its
 * mean at figureIndex(figure). They then walk best.others, each entry naming a row index and
 * carrying a paired difference and a verdict. Points judged kNotWorse or kSameEveryRun join the
 * not-worse list in the order of others, and both forms add kNoJitterBufferNote when
 * reachesNoJitterBuffer holds for the axes.
 */
#include "report/best_point_report.h"

#include "report/fixed_decimals.h"
#include "report/jitter_buffer_note.h"
#include "report/study_row_format.h"

namespace linkwright {

namespace {

// Names a point by its number and its setting=value pairs, as in "point 3 (a=1 b=2)"; when row
// values and axes differ in count, only as many pairs as the shorter of the two are written.
std::string pointName(const StudyRow& row, const std::vector<StudyAxis>& axes) {
  std::string where;
  for (std::size_t i = 0; i < axes.size() && i < row.values.size(); ++i)
    where += (i ? " " : "") + std::string(axes[i].setting->name) + "=" + row.values[i];
  return "point " + std::to_string(row.point) + " (" + where + ")";
}

// A point equal to the best in every run counts as not worse, even though no test was made.
bool notWorse(BestVerdict verdict) {
  return verdict == BestVerdict::kNotWorse || verdict == BestVerdict::kSameEveryRun;
}

const char* verdictKey(BestVerdict verdict) {
  switch (verdict) {
    case BestVerdict::kNotWorse:
      return "not_worse";
    case BestVerdict::kWorse:
      return "worse";
    case BestVerdict::kSameEveryRun:
      return "same_every_run";
    case BestVerdict::kConstantDifference:
      return "constant_difference";
    case BestVerdict::kTooFewPairs:
      return "too_few_pairs";
    case BestVerdict::kNoValue:
      return "no_value";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

}  // namespace

std::vector<std::string> bestPointLines(const BestPoint& best, const std::vector<StudyRow>& rows,
                                        const std::vector<StudyAxis>& axes,
                                        const FigureInfo& figure) {
  const std::string key(figure.key);
  const std::string direction = figure.better == Better::kHigher ? "higher" : "lower";
  // With no best index there is nothing to compare against, so the report is this single line.
  if (!best.best) return {"best " + key + ": none; no point has a mean"};
  const auto text = [&](double value) { return fixedDecimalsText(value, figure.decimals); };
  const std::size_t figureAt = figureIndex(figure);
  const StudyRow& bestRow = rows[*best.best];
  std::vector<std::string> lines{"best " + key + " (" + direction +
                                 " is better): " + pointName(bestRow, axes) + ", mean " +
                                 text(bestRow.statistics[figureAt].mean)};
  std::string notWorseList;
  for (const PointAgainstBest& other : best.others) {
    const std::string name = pointName(rows[other.row], axes);
    const SampleStatistics& d = other.difference;
    const std::string pairs = std::to_string(d.count) + " paired runs";
    std::string verdict;
    switch (other.verdict) {
      case BestVerdict::kNotWorse:
      case BestVerdict::kWorse:
        // Only the two tested verdicts print the mean difference with its 95 % interval and the
        // pair count.
        verdict = std::string(other.verdict == BestVerdict::kWorse ? "significantly worse"
                                                                   : "not significantly worse") +
                  ": difference " + text(d.mean) + ", 95 % interval " + text(*d.intervalLow) +
                  " to " + text(*d.intervalHigh) + " over " + pairs;
        break;
      case BestVerdict::kSameEveryRun:
        verdict = "the same as the best in each of " + pairs + ": no test";
        break;
      case BestVerdict::kConstantDifference:
        verdict = "differs by " + text(d.mean) + " in each of " + pairs + ": no spread to test";
        break;
      case BestVerdict::kTooFewPairs:
        verdict = std::to_string(d.count) + " paired runs, fewer than 2: no test";
        break;
      case BestVerdict::kNoValue:
        verdict = "no mean: no test";
        break;
    }
    lines.push_back(name + ": " + verdict);
    // The summary list keeps the order of best.others, with names joined by commas.
    if (notWorse(other.verdict)) notWorseList += (notWorseList.empty() ? "" : ", ") + name;
  }
  // The summary line is always printed, reading "none" when no point qualifies.
  lines.push_back("not significantly worse than the best (paired t, 95 %): " +
                  (notWorseList.empty() ? std::string("none") : notWorseList));
  if (reachesNoJitterBuffer(axes)) lines.push_back("note: " + std::string(kNoJitterBufferNote));
  return lines;
}

std::string bestPointRecord(const BestPoint& best, const std::vector<StudyRow>& rows,
                            const std::vector<StudyAxis>& axes, const FigureInfo& figure) {
  const auto number = [](const std::optional<double>& value) {
    // An absent value is written as JSON null.
    return value ? studyNumberText(*value) : std::string("null");
  };
  std::string line = "{\"best\": " + jsonString(std::string(figure.key)) + ", \"better\": " +
                     jsonString(figure.better == Better::kHigher ? "higher" : "lower");
  // With no best point the object still carries every key, set to null or to an empty array, so
  // every record has the same keys.
  if (!best.best) {
    return line +
           ", \"point\": null, \"values\": null, \"mean\": null, \"not_worse\": [], "
           "\"against_best\": []}";
  }
  const StudyRow& bestRow = rows[*best.best];
  line += ", \"point\": " + std::to_string(bestRow.point) + ", \"values\": {";
  for (std::size_t i = 0; i < axes.size() && i < bestRow.values.size(); ++i) {
    line += (i ? ", " : "") + jsonString(std::string(axes[i].setting->name)) + ": " +
            jsonString(bestRow.values[i]);
  }
  line += "}, \"mean\": " + number(bestRow.statistics[figureIndex(figure)].mean);
  std::string notWorseList;
  std::string against;
  for (const PointAgainstBest& other : best.others) {
    const std::string point = std::to_string(rows[other.row].point);
    // The JSON not-worse list holds only point numbers, not the names the text form uses.
    if (notWorse(other.verdict)) notWorseList += (notWorseList.empty() ? "" : ", ") + point;
    const SampleStatistics& d = other.difference;
    against +=
        std::string(against.empty() ? "" : ", ") + "{\"point\": " + point +
        ", \"verdict\": " + jsonString(verdictKey(other.verdict)) +
        ", \"pairs\": " + std::to_string(d.count) +
        ", \"mean_difference\": " + number(d.count > 0 ? std::optional(d.mean) : std::nullopt) +
        ", \"ci95_low\": " + number(d.intervalLow) + ", \"ci95_high\": " + number(d.intervalHigh) +
        "}";
  }
  line += ", \"not_worse\": [" + notWorseList + "], \"against_best\": [" + against + "]";
  if (reachesNoJitterBuffer(axes)) {
    line += ", \"note\": " + jsonString(std::string(kNoJitterBufferNote));
  }
  return line + "}";
}

}  // namespace linkwright
