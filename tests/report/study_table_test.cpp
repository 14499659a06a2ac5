// The study tables for people: aligned columns, each figure at its
// catalogue decimals, only the figures asked for, in their order.
#include <gtest/gtest.h>

#include "report/aligned_table.h"
#include "report/comparison_table.h"
#include "report/study_row_format.h"
#include "run/figure_catalogue.h"
#include "scenario/setting_registry.h"

namespace linkwright {
namespace {

// Builds a SampleStatistics from its five parts so each case fits on one line; nullopt marks a
// figure with no spread or interval, as after a single run.
SampleStatistics statistics(std::size_t count, double mean, std::optional<double> sd,
                            std::optional<double> low, std::optional<double> high) {
  SampleStatistics s;
  s.count = count;
  s.mean = mean;
  s.standardDeviation = sd;
  s.intervalLow = low;
  s.intervalHigh = high;
  return s;
}

// Two points of a loss sweep: the second made one run, so it has no spread.
std::vector<StudyRow> lossRows() {
  // Each row holds statistics for the whole catalogue, addressed by figure index, so the figures
  // not set here keep their default values.
  const std::size_t figures = figureCatalogue().size();
  const std::size_t mos = figureIndex(*findFigure("MOSCQvalue"));
  const std::size_t burst = figureIndex(*findFigure("BurstLength"));
  std::vector<StudyRow> rows(2);
  rows[0].point = 0;
  rows[0].values = {"0"};
  rows[0].runs = 3;
  rows[0].statistics.resize(figures);
  rows[0].statistics[mos] = statistics(3, 4.1287, 0.0123, 4.098, 4.1593);
  rows[0].statistics[burst] = statistics(3, 12.5, 2.25, 6.9, 18.1);
  rows[1].point = 1;
  rows[1].values = {"12.5"};
  rows[1].runs = 1;
  rows[1].statistics.resize(figures);
  // One run gives only a mean, so every spread and interval column must print n/a or null.
  rows[1].statistics[mos] = statistics(1, 3.555, std::nullopt, std::nullopt, std::nullopt);
  rows[1].statistics[burst] = statistics(1, 140, std::nullopt, std::nullopt, std::nullopt);
  return rows;
}

std::vector<StudyAxis> lossAxis() {
  // One swept setting, CoreLossRate, whose two values label the two rows.
  return {StudyAxis{findSetting("CoreLossRate"), {"0", "12.5"}}};
}

TEST(StudyTable, AlignsTheFiguresAskedForAtTheirDecimals) {
  // The table prints the figures in the order given, each at its catalogue decimals: the
  // MOSCQvalue mean 4.1287 shows as 4.13, and BurstLength 12.5 shows as 12 and 6.9 as 7.
  const StudyRowFormat format(
      StudyFormat::kTable, lossAxis(),
      {figureIndex(*findFigure("MOSCQvalue")), figureIndex(*findFigure("BurstLength"))});
  const std::vector<std::string> expected{
      "point  CoreLossRate  runs  stopped  MOSCQvalue_mean  MOSCQvalue_sd  MOSCQvalue_ci95_low  "
      "MOSCQvalue_ci95_high  BurstLength_mean  BurstLength_sd  BurstLength_ci95_low  "
      "BurstLength_ci95_high",
      "    0  0                3                      4.13           0.01                 4.10  "
      "                4.16                12               2                     7  "
      "                   18",
      "    1  12.5             1                      3.56            n/a                  n/a  "
      "                 n/a               140             n/a                   n/a  "
      "                  n/a",
  };
  // The stopped column stays blank in both rows; point and runs are right aligned while the swept
  // value is left aligned.
  EXPECT_EQ(format.tableLines(lossRows(), {}, true), expected);
  EXPECT_EQ(format.headerLine(), "");  // the header is part of the aligned lines
  // Without the header the rows stand alone, aligned among themselves.
  const std::vector<std::string> rowsOnly = format.tableLines(lossRows(), {}, false);
  ASSERT_EQ(rowsOnly.size(), 2u);
  // Without the header the point column is one wide and CoreLossRate four wide, from 12.5, so row
  // 0 starts with 0, two blanks, 0 padded to four, two blanks, then 3.
  EXPECT_EQ(rowsOnly[0].substr(0, 12), "0  0     3  ");
}

TEST(StudyTable, MachineFormatsKeepEveryDigitOfTheFiguresAsked) {
  const std::vector<std::size_t> burstThenMos{figureIndex(*findFigure("BurstLength")),
                                              figureIndex(*findFigure("MOSCQvalue"))};
  // TSV writes the figures in the order asked, BurstLength first, with all their digits and an
  // empty field for stopped.
  const StudyRowFormat tsv(StudyFormat::kTsv, lossAxis(), burstThenMos);
  EXPECT_EQ(tsv.headerLine(),
            "point\tCoreLossRate\truns\tstopped\tBurstLength_mean\tBurstLength_sd\t"
            "BurstLength_ci95_low\tBurstLength_ci95_high\tMOSCQvalue_mean\tMOSCQvalue_sd\t"
            "MOSCQvalue_ci95_low\tMOSCQvalue_ci95_high");
  EXPECT_EQ(tsv.rowLine(lossRows()[0]),
            "0\t0\t3\t\t12.5\t2.25\t6.9\t18.1\t4.1287\t0.0123\t4.098\t4.1593");
  // JSONL quotes the swept value, writes point and runs as numbers, and gives null for stopped and
  // for the spread and interval the single run lacks.
  const StudyRowFormat jsonl(StudyFormat::kJsonl, lossAxis(), {burstThenMos[1]}, {"meets"});
  EXPECT_EQ(jsonl.rowLine(lossRows()[1], {""}),
            "{\"point\": 1, \"CoreLossRate\": \"12.5\", \"runs\": 1, \"stopped\": null, "
            "\"MOSCQvalue_mean\": 3.555, \"MOSCQvalue_sd\": null, \"MOSCQvalue_ci95_low\": null, "
            "\"MOSCQvalue_ci95_high\": null, \"meets\": null}");
}

TEST(AlignedTable, PadsColumnsAndLeavesNoTrailingBlanks) {
  // The flags mark the right-aligned columns; each width comes from its longest cell, here 6, 4
  // and 4, with two blanks between columns and no padding after the last cell.
  const std::vector<std::string> lines = alignedTableLines(
      {{"name", "n", "note"}, {"x", "1234", "a"}, {"longer", "5", ""}}, {false, true, false});
  EXPECT_EQ(lines,
            (std::vector<std::string>{"name       n  note", "x       1234  a", "longer     5  "}));
}

TEST(ComparisonTable, PeopleSeeEachFigureAtItsDecimalsAndEachSidesLevel) {
  const std::size_t mos = figureIndex(*findFigure("MOSCQvalue"));
  ComparisonPoint point;
  point.sweptValues = {"2"};
  FigureComparison comparison;
  comparison.figure = mos;
  // value 1 picks G.729A as the value side, so G.711PLC is the against side; their means come from
  // sides[1] and sides[0].
  comparison.value = 1;
  comparison.difference = statistics(4, -0.4567, 0.01, -0.4701, -0.4433);
  // firstBetter counts the pairs where side 0 did better, so the row shows against_better 4,
  // value_better 0 and ties 0 out of 4 pairs.
  comparison.firstBetter = 4;
  comparison.correlation = 0.98765;
  point.comparisons = {comparison};
  // Each side holds statistics for the full catalogue so that the MOSCQvalue index falls inside
  // it.
  point.sides.assign(2, std::vector<SampleStatistics>(figureCatalogue().size()));
  point.sides[0][mos] = statistics(4, 4.0123, 0.02, 3.99, 4.03);
  point.sides[1][mos] = statistics(4, 3.5556, 0.02, 3.53, 3.58);
  const std::vector<StudyAxis> swept{StudyAxis{findSetting("CoreLossRate"), {"2"}}};
  const std::vector<std::string> values{"G.711PLC", "G.729A"};
  // People see the difference at MOSCQvalue's two decimals, -0.4567 as -0.46, and the correlation
  // at three, 0.98765 as 0.988.
  EXPECT_EQ(comparisonLines({point}, swept, values, ComparisonLayout::kPeople, {mos}),
            (std::vector<std::string>{
                "CoreLossRate  figure      unit  value   against   pairs  mean_difference  "
                "ci95_low  ci95_high  value_better  against_better  ties  correlation  value_mean  "
                "value_ci95_low  value_ci95_high  against_mean  against_ci95_low  "
                "against_ci95_high",
                "2             MOSCQvalue  MOS   G.729A  G.711PLC      4            -0.46     "
                "-0.47      -0.44             0               4     0        0.988        3.56  "
                "          3.53             3.58          4.01              3.99               "
                "4.03"}));
  // The comparison's own table keeps three decimals on every figure.
  EXPECT_NE(
      comparisonLines({point}, swept, values, ComparisonLayout::kTable, {mos})[1].find("-0.457"),
      std::string::npos);
  // CSV keeps every digit, as -0.4567 and 0.98765 show.
  EXPECT_EQ(comparisonLines({point}, swept, values, ComparisonLayout::kCsv, {mos})[1],
            "2,MOSCQvalue,MOS,G.729A,G.711PLC,4,-0.4567,-0.4701,-0.4433,0,4,0,0.98765,3.5556,3.53,"
            "3.58,4.0123,3.99,4.03");
}

}  // namespace
}  // namespace linkwright
