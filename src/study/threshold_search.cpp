#include "study/threshold_search.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "run/figure_catalogue.h"

namespace linkwright {

namespace {

// A value rounded to a tenth of the tolerance's decimal place, so the points
// read as 6.7 rather than 6.666666666666667.
double roundedForTolerance(double value, double tolerance, bool wholeNumber) {
  if (wholeNumber) return std::round(value);
  const double decimals = std::max(0.0, std::ceil(-std::log10(tolerance)) + 1);
  const double scale = std::pow(10.0, std::min(decimals, 15.0));
  return std::round(value * scale) / scale;
}

}  // namespace

SearchResult findThreshold(const StudyRequest& request, const SearchRange& range,
                           const FigureCondition& condition, double tolerance,
                           const StudyControl& control) {
  StudyRequest search = request;
  search.axes = {StudyAxis{range.setting, {}}};
  search.shardIndex = 0;
  search.shardCount = 1;
  const std::size_t figure = figureIndex(*condition.figure);
  std::map<double, StudyRow> evaluated;
  // A count is tried at whole numbers, so the search ends between two of them.
  const bool wholeNumber = range.setting->wholeNumber;
  if (wholeNumber) tolerance = std::max(tolerance, 1.0);
  std::size_t nextPoint = 0;

  // Runs the values not yet run, together; true when every one ended.
  const auto evaluate = [&](const std::vector<double>& values) {
    std::vector<std::string> texts;
    for (const double value : values) texts.push_back(studyNumberText(value));
    const std::size_t first = nextPoint;
    nextPoint += values.size();
    std::size_t k = 0;
    runStudyPoints(
        search, values.size(),
        [&](std::size_t i) {
          return std::pair{first + i, std::vector<std::string>{texts[i]}};
        },
        [&](const StudyRow& row) {
          // The search reads the statistics only; a point's runs go with it.
          StudyRow kept = row;
          kept.samples.reset();
          evaluated.emplace(values[k++], std::move(kept));
        },
        control);
    return std::all_of(values.begin(), values.end(), [&](double value) {
      const auto found = evaluated.find(value);
      return found != evaluated.end() && !found->second.stop &&
             found->second.statistics[figure].count > 0;
    });
  };
  const auto holds = [&](double value) {
    return condition.holds(evaluated.at(value).statistics[figure].mean);
  };

  SearchResult result;
  const auto finish = [&](SearchOutcome outcome) {
    result.outcome = outcome;
    for (auto& [value, row] : evaluated) {
      result.values.push_back(value);
      const SampleStatistics& statistics = row.statistics[figure];
      if (statistics.intervalLow && *statistics.intervalLow <= condition.threshold &&
          condition.threshold <= *statistics.intervalHigh) {
        if (!result.straddleLow) result.straddleLow = value;
        result.straddleHigh = value;
      }
      result.rows.push_back(std::move(row));
    }
    return result;
  };

  if (!evaluate({range.low, range.high})) return finish(SearchOutcome::kStopped);
  if (holds(range.low)) return finish(SearchOutcome::kHoldsAtLow);
  if (!holds(range.high)) return finish(SearchOutcome::kNeverHolds);
  double failing = range.low;
  double meeting = range.high;
  // Three points a round narrow the range fourfold, run side by side; a fixed
  // number keeps the points evaluated the same on every machine.
  constexpr std::size_t perRound = 3;
  while (meeting - failing > tolerance) {
    if (control.cancel != nullptr && control.cancel->load()) break;
    std::vector<double> values;
    const double width = (meeting - failing) / static_cast<double>(perRound + 1);
    for (std::size_t i = 1; i <= perRound; ++i) {
      const double value =
          roundedForTolerance(failing + width * static_cast<double>(i), tolerance, wholeNumber);
      if (value > failing && value < meeting && !evaluated.contains(value) &&
          std::find(values.begin(), values.end(), value) == values.end()) {
        values.push_back(value);
      }
    }
    if (values.empty()) break;
    if (!evaluate(values)) return finish(SearchOutcome::kStopped);
    // The mean need not fall monotonically; the lowest value that meets the
    // condition bounds the crossing from above.
    for (const double value : values) {
      if (holds(value)) {
        meeting = value;
        break;
      }
      failing = value;
    }
  }
  result.crossing = meeting;
  result.lastFailing = failing;
  // A point whose interval misses the threshold is sure of its side; the
  // nearest such points on either side bracket the crossing.
  for (const auto& [value, row] : evaluated) {
    const SampleStatistics& statistics = row.statistics[figure];
    const bool sure = statistics.intervalLow && (*statistics.intervalHigh < condition.threshold ||
                                                 *statistics.intervalLow > condition.threshold);
    if (!sure) continue;
    if (value <= failing) result.bracketLow = value;
    if (value >= meeting && !result.bracketHigh) result.bracketHigh = value;
  }
  return finish(SearchOutcome::kCrossing);
}

}  // namespace linkwright
