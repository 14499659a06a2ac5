/*
 * Tests the study runner end to end on a lossy scenario with 4 runs per point and seed 11. Each
 * point's figures must equal those of a plain runBatch with the same seed. Spilling runs to a file
 * or changing the job count must leave the rows as they were. An evaluator's results stand in for
 * runs, shards split the points between them, a stopped point does not end the study, and
 * cancelling stops delivery. The last tests check comparePaired and findThreshold on such rows,
 * and Collect is the BatchSinks that records a plain batch's run summaries.
 */
#include "study/study_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "output/canvas_geometry.h"
#include "output/field_texts.h"
#include "output/null_canvas.h"
#include "output/plot_call_length.h"
#include "run/figure_catalogue.h"
#include "study/paired_comparison.h"
#include "study/threshold_search.h"
#include "support/scenario_by_name.h"
#include "support/stored_runs.h"

namespace linkwright {
namespace {

// Losses vary from run to run on this path, so equal figures mean equal draws.
Scenario lossyPath() {
  Scenario scenario;
  testing::setByName(scenario, "CoreLossRate", "3");
  testing::setByName(scenario, "LocalAccOccup", "40");
  testing::setByName(scenario, "hscale", "200");
  return scenario;
}

// Every study here starts from the lossy path with 4 runs per point and seed 11. Each string is
// one --sweep axis, and two axes give every pairing of their values.
StudyRequest lossyStudy(std::vector<std::string> sweeps) {
  StudyRequest request;
  request.base = lossyPath();
  for (const std::string& sweep : sweeps) request.axes.push_back(parseStudyAxis("--sweep", sweep));
  request.runs = 4;
  request.seed = 11;
  return request;
}

// Fails the test if runStudy returns false, and returns the rows in the order the callback
// received them.
std::vector<StudyRow> rowsOf(const StudyRequest& request) {
  std::vector<StudyRow> rows;
  EXPECT_TRUE(runStudy(request, [&](const StudyRow& row) { rows.push_back(row); }));
  return rows;
}

// The runs a plain batch of the same scenario makes, as --summary sees them.
class Collect final : public BatchSinks {
 public:
  Collect()
      : delay(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips),
        quality(kDelayCanvasWidthTwips, kQualityCanvasHeightTwips) {}
  // Each run gets freshly emplaced outputs and an emptied recorder, so no run sees another run's
  // budget records; the returned reference is valid until the next call replaces outputs.
  RunOutputs& outputsFor(std::int64_t, bool) override {
    recorder.clear();
    outputs.emplace(RunOutputs{log, delay, quality, fields, '.', nullptr, &recorder});
    return *outputs;
  }
  // Summaries are appended in the order the runs end.
  void runEnded(std::int64_t, const RunSummary& summary) override { runs.push_back(summary); }

  NullPacketLog log;
  NullCanvas delay;
  NullCanvas quality;
  FieldTexts fields;
  DelayBudgetRecorder recorder;
  std::optional<RunOutputs> outputs;
  std::vector<RunSummary> runs;
};

TEST(StudyRunner, PointFiguresEqualAPlainBatchOfTheSameSeed) {
  const StudyRequest request = lossyStudy({"codectype=G.711PLC,G.729A"});
  const std::vector<StudyRow> rows = rowsOf(request);
  ASSERT_EQ(rows.size(), 2u);
  for (const StudyRow& row : rows) {
    SCOPED_TRACE(row.values[0]);
    Scenario scenario = lossyPath();
    testing::setByName(scenario, "codectype", row.values[0]);
    // The seed here, and the run count passed below, are the same as the study request's, so the
    // batch should make the same draws the point made.
    RandomSource random(11);
    Collect collect;
    ASSERT_FALSE(runBatch(scenario, classicCallLength(scenario.zoom), random, 4, collect));
    EXPECT_EQ(row.runs, 4);
    EXPECT_FALSE(row.stop);
    const auto figures = figureCatalogue();
    for (std::size_t f = 0; f < figures.size(); ++f) {
      std::vector<double> samples;
      for (const RunSummary& run : collect.runs) {
        // A figure that a run lacks is left out of the samples, just as it is left out of the
        // row's count for that figure.
        if (auto value = figures[f].value(run)) samples.push_back(*value);
      }
      const SampleStatistics expected = describeSamples(samples);
      EXPECT_EQ(row.statistics[f].count, expected.count);
      // The comparison is exact equality, so the study must compute from the same samples in the
      // same order, not just arrive at close values.
      EXPECT_EQ(row.statistics[f].mean, expected.mean) << figures[f].key;
      EXPECT_EQ(row.statistics[f].intervalLow, expected.intervalLow) << figures[f].key;
    }
  }
}

// Runs kept in a temporary file beyond the first few give the rows that runs
// kept in memory give, under a precision target too, and the statistics are
// those of the runs read back.
TEST(StudyRunner, RunsSpilledToAFileGiveTheSameRows) {
  StudyRequest request = lossyStudy({"CoreLossRate=1,3"});
  // The MOSCQvalue precision target makes each point add runs beyond the 4 requested, up to 60, so
  // the spill test also covers runs added after the first batch.
  request.precision = parsePrecisionTarget("MOSCQvalue=0.02");
  request.precision->maxRuns = 60;
  request.jobs = 2;
  const std::vector<StudyRow> memory = rowsOf(request);
  // Keeping only 3 runs in memory sends the rest to the temporary file; the rest of the request is
  // the same as in the first pass.
  request.runStore.runsInMemory = 3;
  const std::vector<StudyRow> spilled = rowsOf(request);
  ASSERT_EQ(spilled.size(), memory.size());
  const auto figures = figureCatalogue();
  for (std::size_t i = 0; i < memory.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(memory[i].runs, request.runs);  // the target added runs
    EXPECT_EQ(spilled[i].runs, memory[i].runs);
    EXPECT_EQ(spilled[i].reached, memory[i].reached);
    // The default limit keeps every run in memory, but with a limit of 3 each point spills, since
    // every point here has more than 4 runs.
    EXPECT_FALSE(memory[i].samples->spilled());
    EXPECT_TRUE(spilled[i].samples->spilled());
    // Statistics are recomputed from the columns read back, which hold one optional value per run
    // per figure, and both rows must match them field by field.
    const testing::RunColumns columns = testing::columnsOf(*spilled[i].samples);
    EXPECT_EQ(columns, testing::columnsOf(*memory[i].samples));
    for (std::size_t f = 0; f < figures.size(); ++f) {
      std::vector<double> present;
      for (const auto& value : columns[f]) {
        if (value) present.push_back(*value);
      }
      const SampleStatistics expected = describeSamples(present);
      for (const SampleStatistics& s : {spilled[i].statistics[f], memory[i].statistics[f]}) {
        EXPECT_EQ(s.count, expected.count) << figures[f].key;
        EXPECT_EQ(s.mean, expected.mean) << figures[f].key;
        EXPECT_EQ(s.minimum, expected.minimum) << figures[f].key;
        EXPECT_EQ(s.maximum, expected.maximum) << figures[f].key;
        EXPECT_EQ(s.standardDeviation, expected.standardDeviation) << figures[f].key;
        EXPECT_EQ(s.intervalLow, expected.intervalLow) << figures[f].key;
        EXPECT_EQ(s.intervalHigh, expected.intervalHigh) << figures[f].key;
      }
    }
  }
}

TEST(StudyRunner, RowsAreTheSameInOrderForAnyNumberOfJobs) {
  // Two codecs times nine loss values (0 to 4 in steps of 0.5) give 18 points.
  StudyRequest request = lossyStudy({"codectype=G.711PLC,G.729A", "CoreLossRate=0:4:0.5"});
  request.jobs = 1;
  const std::vector<StudyRow> one = rowsOf(request);
  request.jobs = 3;
  const std::vector<StudyRow> three = rowsOf(request);
  ASSERT_EQ(one.size(), 18u);
  ASSERT_EQ(three.size(), one.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    // With three jobs, points may finish out of order, yet the rows must still arrive in
    // point-number order.
    EXPECT_EQ(three[i].point, i);
    EXPECT_EQ(three[i].values, one[i].values);
    EXPECT_EQ(testing::columnsOf(*three[i].samples), testing::columnsOf(*one[i].samples));
  }
  // Different losses give different figures: the points are not one point.
  EXPECT_NE(testing::columnsOf(*one[0].samples)[1], testing::columnsOf(*one[8].samples)[1]);
}

// A point rated by an evaluator: each result it gives is one run of the
// point, a missing one a run with no values, in the order given, whatever
// the jobs; the request's runs and seed are not used.
TEST(StudyRunner, AnEvaluatorsResultsAreThePointsRuns) {
  StudyRequest request = lossyStudy({"CoreLossRate=0:3:1"});
  request.runs = 50;
  // Each point gives three results, whatever request.runs says: a MOS of 4 minus a tenth of the
  // loss rate, then a missing result, then one less again. Point p has loss p, so point 2 gives
  // 3.8, none and 2.8.
  request.evaluator = [](const Scenario& point, const StudyRunSink& addRun) {
    RunSummary summary;
    summary.results.figures.mosCq = 4 - std::stod(point.coreLossPct) / 10;
    addRun(&summary);
    addRun(nullptr);
    summary.results.figures.mosCq -= 1;
    addRun(&summary);
  };
  const std::size_t mos = figureIndex(*findFigure("MOSCQvalue"));
  for (const unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    request.jobs = jobs;
    const std::vector<StudyRow> rows = rowsOf(request);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t point = 0; point < rows.size(); ++point) {
      const double first = 4 - static_cast<double>(point) / 10;
      EXPECT_EQ(rows[point].runs, 3);
      EXPECT_EQ(testing::columnsOf(*rows[point].samples)[mos],
                (std::vector<std::optional<double>>{first, std::nullopt, first - 1}));
      // The missing result counts toward runs but not toward the figure's count. At point 2 that
      // leaves 2 values with mean (3.8 + 2.8) / 2 = 3.3, which is first - 0.5.
      EXPECT_EQ(rows[point].statistics[mos].count, 2u);
      EXPECT_DOUBLE_EQ(rows[point].statistics[mos].mean, first - 0.5);
    }
  }
}

TEST(StudyRunner, ShardsTogetherAreTheWholeStudy) {
  // Seven loss values, 0 to 6. With 3 shards, shard k runs points k, k + 3 and so on, so shard 0
  // gets points 0, 3 and 6.
  StudyRequest request = lossyStudy({"CoreLossRate=0:6:1"});
  const std::vector<StudyRow> whole = rowsOf(request);
  request.shardCount = 3;
  std::vector<StudyRow> parts(whole.size());
  std::size_t seen = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    request.shardIndex = k;
    for (const StudyRow& row : rowsOf(request)) {
      EXPECT_EQ(row.point % 3, k);
      // Placing each row by its point number rebuilds the whole study in any order. Each point's
      // samples must equal those of the unsharded run, which requires a point's draws to depend on
      // its number and not on its shard.
      parts[row.point] = row;
      ++seen;
    }
  }
  ASSERT_EQ(seen, whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(testing::columnsOf(*parts[i].samples), testing::columnsOf(*whole[i].samples));
  }
}

TEST(StudyRunner, AStoppedPointIsReportedAndTheStudyGoesOn) {
  // x is not a number, so the middle point stops with no runs and no samples, while the points on
  // either side each make their 4 runs.
  const StudyRequest request = lossyStudy({"LocalAccOccup=40,x,20"});
  const std::vector<StudyRow> rows = rowsOf(request);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0].stop);
  ASSERT_TRUE(rows[1].stop);
  EXPECT_EQ(rows[1].runs, 0);
  EXPECT_EQ(rows[1].statistics[0].count, 0u);
  EXPECT_FALSE(rows[2].stop);
  EXPECT_EQ(rows[2].runs, 4);
}

TEST(StudyRunner, CancelStopsDeliveringRowsAndProgressCounts) {
  StudyRequest request = lossyStudy({"CoreLossRate=0:9:1"});
  request.jobs = 2;
  std::atomic<bool> cancel = false;
  std::vector<StudyProgress> progress;
  StudyControl control;
  control.cancel = &cancel;
  // The callback sets cancel on the report of the third finished point. The test expects no rows
  // or reports after that one, and the total still counts all ten points.
  control.progress = [&](const StudyProgress& p) {
    progress.push_back(p);
    if (p.done == 3) cancel = true;
  };
  std::size_t rows = 0;
  // runStudy returns false here because the study was cancelled.
  EXPECT_FALSE(runStudy(
      request, [&](const StudyRow&) { ++rows; }, control));
  EXPECT_EQ(rows, 3u);
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress.back().total, 10u);
}

TEST(StudyRunner, PairedComparisonCountsTheBetterValueByDirection) {
  StudyRequest request = lossyStudy({"codectype=G.711PLC,G.729A"});
  request.runs = 6;
  const std::vector<StudyRow> rows = rowsOf(request);
  // rows[0] (G.711PLC) is the first side and rows[1] (G.729A) is the value compared against it;
  // there is one comparison per figure.
  const auto comparisons = comparePaired(rows);
  ASSERT_EQ(comparisons.size(), figureCatalogue().size());
  for (const FigureComparison& c : comparisons) {
    const FigureInfo& figure = figureCatalogue()[c.figure];
    SCOPED_TRACE(figure.key);
    // Each paired run is counted once: value better, first better, or a tie, judged by the
    // figure's direction.
    EXPECT_EQ(c.valueBetter + c.firstBetter + c.ties, c.difference.count);
    // The mean difference is the difference of the means when every run pairs.
    if (c.difference.count == 6) {
      EXPECT_NEAR(c.difference.mean,
                  rows[1].statistics[c.figure].mean - rows[0].statistics[c.figure].mean, 1e-9);
    }
    if (figure.key == "MOSCQvalue") {
      // G.729A's codec impairment costs every run some MOS on the same losses.
      EXPECT_EQ(c.firstBetter, 6u);
      // The whole interval of G.729A minus G.711PLC lies below zero.
      EXPECT_LT(*c.difference.intervalHigh, 0);
    }
    if (figure.key == "LossRate") {
      EXPECT_EQ(c.ties, 6u);  // the same draws, the same losses
    }
  }
}

TEST(ThresholdSearch, FindsAKnownCrossing) {
  // Without loss, R-CQ falls by exactly 0.1 per ms of core delay beyond the
  // delay budget, on the same draws for every value: from 83.51 at 100 ms,
  // R-CQ < 70 first holds just above 235.1 ms.
  StudyRequest request;
  request.runs = 3;
  request.jobs = 2;
  // Only Base_Delay moves, over 100 to 400, on a default-constructed scenario with no sweep.
  const SearchRange range = parseSearchRange("--find", "Base_Delay=100:400");
  const FigureCondition condition = parseFigureCondition("--until", "RCQvalue<70");
  // 0.5 is the gap to which the search narrows the crossing, as the checks below confirm.
  const SearchResult result = findThreshold(request, range, condition, 0.5);
  ASSERT_EQ(result.outcome, SearchOutcome::kCrossing);
  EXPECT_GT(result.crossing, 235.1);
  EXPECT_LE(result.crossing - result.lastFailing, 0.5);
  EXPECT_LT(result.lastFailing, 235.2);
  ASSERT_TRUE(result.straddleLow);
  EXPECT_LE(*result.straddleLow, result.lastFailing);
  EXPECT_GE(*result.straddleHigh, result.crossing);
  // values lists every Base_Delay that was tried, and rows matches it index for index.
  EXPECT_TRUE(std::is_sorted(result.values.begin(), result.values.end()));
  // The bracket: its ends' intervals miss 70, every point inside it holds 70.
  ASSERT_TRUE(result.bracketLow);
  ASSERT_TRUE(result.bracketHigh);
  EXPECT_LE(*result.bracketLow, result.lastFailing);
  EXPECT_GE(*result.bracketHigh, result.crossing);
  const std::size_t rcq = figureIndex(*findFigure("RCQvalue"));
  for (std::size_t i = 0; i < result.values.size(); ++i) {
    const double value = result.values[i];
    if (value < *result.bracketLow || value > *result.bracketHigh) continue;
    SCOPED_TRACE(value);
    const SampleStatistics& s = result.rows[i].statistics[rcq];
    const bool holds70 = *s.intervalLow <= 70 && 70 <= *s.intervalHigh;
    // Values strictly inside the bracket have intervals that contain 70; the bracket's own two
    // ends must not.
    EXPECT_EQ(holds70, value != *result.bracketLow && value != *result.bracketHigh);
  }

  // R-CQ is 83.51 at 100 and already below 90, so the condition holds at the low end.
  EXPECT_EQ(
      findThreshold(request, range, parseFigureCondition("--until", "RCQvalue<90"), 1).outcome,
      SearchOutcome::kHoldsAtLow);
  const SearchResult never =
      findThreshold(request, range, parseFigureCondition("--until", "RCQvalue<10"), 1);
  EXPECT_EQ(never.outcome, SearchOutcome::kNeverHolds);
  // A condition that never holds is settled by trying only the two ends of the range.
  EXPECT_EQ(never.values, (std::vector<double>{100, 400}));
}

// Pearson's correlation over the runs both points made, by hand: x = 1 2 3 4,
// y = 2 4 5 9 (run 5 missing on one side) gives 11 / sqrt(5 * 26).
TEST(PairedComparison, CorrelatesThePairedValues) {
  const std::size_t figures = figureCatalogue().size();
  StudyRow first;
  StudyRow second;
  // Every figure column gets the same five runs. Run 5 has no partner, so four pairs count.
  testing::RunColumns ours(figures, {1.0, 2.0, 3.0, 4.0, 7.0});
  testing::RunColumns theirs(figures, {2.0, 4.0, 5.0, 9.0, std::nullopt});
  // A constant side has no correlation.
  ours[1] = {3.0, 3.0, 3.0};
  // Figure 1's first side is constant, so it has no variance and no correlation.
  theirs[1] = {1.0, 2.0, 3.0};
  first.samples = testing::storeOf(ours);
  second.samples = testing::storeOf(theirs);
  const std::vector<FigureComparison> comparisons = comparePaired({first, second});
  ASSERT_EQ(comparisons.size(), figures);
  ASSERT_TRUE(comparisons[0].correlation);
  // The means are 2.5 and 5. The products of the deviations sum to 4.5 + 0.5 + 0 + 6 = 11, and the
  // squared deviations sum to 5 and 26.
  EXPECT_NEAR(*comparisons[0].correlation, 11 / std::sqrt(5.0 * 26), 1e-12);
  EXPECT_EQ(comparisons[0].difference.count, 4u);
  EXPECT_FALSE(comparisons[1].correlation);
}

}  // namespace
}  // namespace linkwright
