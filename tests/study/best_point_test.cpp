// The best point of a sweep and the paired test of every other against it.
#include "study/best_point.h"

#include <gtest/gtest.h>

#include "run/figure_catalogue.h"
#include "support/stored_runs.h"

namespace linkwright {
namespace {

// A row whose only figure with samples is `figure`: one sample per run,
// none where a run gave no value.
StudyRow rowWith(std::size_t point, std::size_t figure,
                 const std::vector<std::optional<double>>& runs) {
  StudyRow row;
  row.point = point;
  row.values = {std::to_string(point)};
  row.runs = static_cast<std::int64_t>(runs.size());
  testing::RunColumns columns(figureCatalogue().size());
  columns[figure] = runs;
  row.samples = testing::storeOf(columns);
  row.statistics.resize(figureCatalogue().size());
  std::vector<double> given;
  for (const auto& value : runs) {
    if (value) given.push_back(*value);
  }
  row.statistics[figure] = describeSamples(given);
  return row;
}

TEST(BestPoint, LowestLossIsBestAndEachOtherGetsItsVerdict) {
  const std::size_t loss = figureIndex(*findFigure("LossRate"));  // lower is better
  std::vector<StudyRow> rows{
      rowWith(0, loss, {2.0, 3.2, 2.5, 3.5}),  // worse by 1 +- a little (3.2: some spread)
      rowWith(1, loss, {1.0, 2.0, 1.5, 2.5}),  // best
      rowWith(2, loss, {1.1, 1.9, 1.7, 2.4}),  // within noise of the best
      rowWith(3, loss, {1.0, 2.0, 1.5, 2.5}),  // the same in every run
      rowWith(4, loss, {1.5, 2.5, 2.0, 3.0}),  // worse by 0.5 in every run
      rowWith(5, loss, {2.2, std::nullopt, std::nullopt, std::nullopt}),  // one pair
      rowWith(6, loss, {}),                                               // no value at all
  };
  const BestPoint best = findBestPoint(rows, loss);
  ASSERT_TRUE(best.best);
  EXPECT_EQ(*best.best, 1u);
  ASSERT_EQ(best.others.size(), 6u);
  const BestVerdict expected[] = {BestVerdict::kWorse,        BestVerdict::kNotWorse,
                                  BestVerdict::kSameEveryRun, BestVerdict::kConstantDifference,
                                  BestVerdict::kTooFewPairs,  BestVerdict::kNoValue};
  const std::size_t rowsOf[] = {0, 2, 3, 4, 5, 6};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(best.others[i].row, rowsOf[i]);
    EXPECT_EQ(best.others[i].verdict, expected[i]);
  }
  EXPECT_DOUBLE_EQ(best.others[3].difference.mean, 0.5);
  EXPECT_EQ(best.others[4].difference.count, 1u);
}

TEST(BestPoint, HigherIsBetterForMosAndAStoppedPointIsNeverBest) {
  const std::size_t mos = figureIndex(*findFigure("MOSCQvalue"));
  std::vector<StudyRow> rows{rowWith(0, mos, {3.0, 3.5}), rowWith(1, mos, {4.4, 4.5}),
                             rowWith(2, mos, {4.0, 4.5})};
  rows[1].stop = BatchStop{};
  const BestPoint best = findBestPoint(rows, mos);
  ASSERT_TRUE(best.best);
  EXPECT_EQ(*best.best, 2u);
  EXPECT_EQ(best.others[0].verdict, BestVerdict::kConstantDifference);
  EXPECT_EQ(best.others[1].verdict, BestVerdict::kNoValue);

  EXPECT_FALSE(findBestPoint({rowWith(0, mos, {})}, mos).best);
}

}  // namespace
}  // namespace linkwright
