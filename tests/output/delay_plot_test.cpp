/*
 * Drives DelayPlot over a RecordingCanvas and checks the exact list of recorded operations.
 * prepare clears the canvas, sets a point on the baseline and draws the horizontal grid as triples
 * of line, point and number. drawVerticalGrid appends light cyan vertical lines. Each plotPacket
 * appends one trace segment followed by two foreground marker lines. tick appends one vertical
 * line. The tests depend on that order: they read a packet's segment three operations from the end
 * and find the grid by scanning from the start.
 */
#include "output/delay_plot.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/run_parameters.h"
#include "output/recording_canvas.h"

namespace linkwright {
namespace {

// The inner size of the window's `graph` canvas.
constexpr float kWidth = 10275;
// The baseline sits at 0.95 of this height, 2115 * 0.95 = 2009.25.
constexpr float kHeight = 2115;
constexpr float kBaselineY = 2009.25f;  // 0.95 of the height

// The values a run of the window's opening settings derives.
RunParameters openingParameters() {
  // A default RunParameters with the delays a run at the opening settings would have. Each test
  // overrides only the fields it varies.
  RunParameters parameters;
  parameters.nominalDelay = 102;
  parameters.jitterBufferDelay = 40;
  parameters.localDataSerializationDelay = 93.75;
  parameters.remoteDataSerializationDelay = 93.75;
  return parameters;
}

// Twips per packet at the opening zoom.
constexpr float kOpeningStep = 5;

// One horizontal grid line: its y in twips and the delay printed as its label.
struct GridLine {
  float y = 0;
  double label = 0;
};

// The horizontal grid as prepare drew it, checking that every line runs from
// the left margin to the width in light cyan with its label printed 200
// twips above it, 5 twips from the left edge.
std::vector<GridLine> horizontalGrid(const RecordingCanvas& canvas) {
  // The scan has to start at the canvas's first operation, so it is run right after prepare.
  const auto& operations = canvas.operations();
  std::vector<GridLine> grid;
  EXPECT_GE(operations.size(), 2u);
  // Returns early so that a short list is not indexed past its end; the EXPECT above already
  // reports the failure.
  if (operations.size() < 2) return grid;
  EXPECT_EQ(operations[0], clearOperation());
  EXPECT_EQ(operations[1], pointOperation(0, kBaselineY));
  // Each grid line takes three operations. The loop stops when fewer than three remain.
  for (std::size_t i = 2; i + 2 < operations.size(); i += 3) {
    const CanvasOperation& line = operations[i];
    // The first operation that is not a horizontal line ends the grid. Vertical grid lines and
    // trace segments fail this test.
    if (line.kind != CanvasOperationKind::kLine || line.y1 != line.y2) break;
    SCOPED_TRACE(describe(line));
    // lineOperation builds the expected operation; only y is taken from what was drawn.
    EXPECT_EQ(line, lineOperation(500, line.y1, kWidth, line.y1, kLightCyan));
    EXPECT_EQ(operations[i + 1], pointOperation(5, line.y1 - 200));
    const CanvasOperation& label = operations[i + 2];
    EXPECT_EQ(label.kind, CanvasOperationKind::kNumber);
    EXPECT_EQ(label.x1, 5);
    EXPECT_EQ(label.y1, line.y1 - 200);
    grid.push_back({line.y1, label.value});
  }
  return grid;
}

// Only the labels, for comparing with labelRange in one expectation.
std::vector<double> labelsOf(const std::vector<GridLine>& grid) {
  std::vector<double> labels;
  for (const GridLine& line : grid) labels.push_back(line.label);
  return labels;
}

// labelRange(100, 10, 8) gives 100, 110, ..., 170.
std::vector<double> labelRange(double first, double step, int count) {
  std::vector<double> labels;
  for (int i = 0; i < count; ++i) labels.push_back(first + step * i);
  return labels;
}

// One grid case: the run parameters it sets and the labels prepare must draw.
struct GridCase {
  const char* name;
  double nominalDelay;
  double flapStep;
  double jitterBufferDelay;
  double accessOccupancy;  // both ends, with 128k data serialization
  std::vector<double> labels;
};

// The scale above the baseline covers twice the span, counted from the base label, and only lines
// strictly below the top edge are drawn. With the opening values the span is 40 and the top stands
// for 180, so the lines are 100 to 170; 180 would lie on the edge. Across the cases the step is 10
// up to a span of 50, 20 up to 100, 50 at 150, 100 up to 500 and 200 beyond. At span 415 the scale
// is 830, so 900 is the last label, nine lines.
TEST(DelayPlotTest, HorizontalGridFollowsTheDelaySpan) {
  const std::vector<GridCase> cases = {
      {"opening values, span 40", 102, 0, 40, 0, labelRange(100, 10, 8)},
      // The span is raised to 30; its top line would fall on the top edge.
      {"buffer disabled, no flap, idle links", 102, 0, 0, 0, labelRange(100, 10, 6)},
      {"span 60, top line on the top edge", 102, 0, 60, 0, labelRange(100, 20, 6)},
      {"span exactly 50 keeps step 10", 100, 0, 50, 0, labelRange(100, 10, 10)},
      {"span just over 50 takes step 20", 100, 0, 50.5, 0, labelRange(100, 20, 6)},
      {"span 100 keeps step 20", 100, 0, 100, 0, labelRange(100, 20, 10)},
      {"span 150 takes step 50", 100, 0, 150, 0, labelRange(100, 50, 6)},
      // In single precision the line for k = 1000 lands a hair below the top
      // edge (y ~ 1e-4), so it is drawn.
      {"span 500 keeps step 100", 100, 0, 500, 0, labelRange(100, 100, 11)},
      {"span just over 500 takes step 200", 100, 0, 501, 0, labelRange(100, 200, 6)},
      // (93.75 * 40 * 2) / 20 = 375 ms of occupancy on top of the buffer.
      {"busy access links, span 415", 102, 0, 40, 40, labelRange(100, 100, 9)},
      // Span 10039: step 200, and the lines stop at 5000 ms above the base.
      {"route flap Auto", 102, 9999, 40, 0, labelRange(100, 200, 26)},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Changes only the fields the case names; both access links get the same occupancy.
    RunParameters parameters = openingParameters();
    parameters.nominalDelay = c.nominalDelay;
    parameters.flapStep = c.flapStep;
    parameters.jitterBufferDelay = c.jitterBufferDelay;
    parameters.localAccessOccupancy = c.accessOccupancy;
    parameters.remoteAccessOccupancy = c.accessOccupancy;
    RecordingCanvas canvas(kWidth, kHeight);
    DelayPlot plot(canvas);
    plot.prepare(parameters, kOpeningStep);
    const std::vector<GridLine> grid = horizontalGrid(canvas);
    EXPECT_EQ(labelsOf(grid), c.labels);
    // The grid is all prepare draws.
    EXPECT_EQ(canvas.operations().size(), 2 + 3 * grid.size());
  }
}

TEST(DelayPlotTest, OpeningValuesScaleFromBaselineToTopEdge) {
  RecordingCanvas canvas(kWidth, kHeight);
  DelayPlot plot(canvas);
  plot.prepare(openingParameters(), kOpeningStep);
  const std::vector<GridLine> grid = horizontalGrid(canvas);
  ASSERT_EQ(grid.size(), 8u);
  // 2009.25 twips for 80 ms: the top edge stands for 180 ms.
  EXPECT_EQ(grid.front().y, kBaselineY);
  // The 170 line lies 70 ms above the base: 2009.25 - 70 * 25.115625 = 251.15625.
  EXPECT_NEAR(grid.back().y, 2009.25 - 70 * 2009.25 / 80, 1e-3);
  // The plot reports the canvas width it was built on.
  EXPECT_EQ(plot.width(), kWidth);
}

// With the flap step at 9999 the span is 10039 and the scale 20078 ms, but the lines stop 5000 ms
// above the base. The last line therefore sits near y 1509, and the top three quarters of the plot
// have no grid.
TEST(DelayPlotTest, AutoRouteFlapLeavesTheUpperPlotWithoutLines) {
  RunParameters parameters = openingParameters();
  parameters.flapStep = 9999;
  RecordingCanvas canvas(kWidth, kHeight);
  DelayPlot plot(canvas);
  plot.prepare(parameters, kOpeningStep);
  const std::vector<GridLine> grid = horizontalGrid(canvas);
  ASSERT_FALSE(grid.empty());
  // 5000 of a 20078 ms scale: about a quarter of the plot height.
  EXPECT_NEAR(grid.back().y, 2009.25 * (1 - 5000.0 / 20078), 0.01);
}

TEST(DelayPlotTest, BaseLabelIsTheMultipleOfTenAtOrBelowTheNominalDelay) {
  const struct {
    double nominalDelay;
    double baseLabel;
  } cases[] = {{100, 100}, {99.9, 90}, {102, 100}, {-35, -40}, {-40, -40}, {0, 0}, {5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nominalDelay);
    RunParameters parameters = openingParameters();
    parameters.nominalDelay = c.nominalDelay;
    RecordingCanvas canvas(kWidth, kHeight);
    DelayPlot plot(canvas);
    plot.prepare(parameters, kOpeningStep);
    const std::vector<GridLine> grid = horizontalGrid(canvas);
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(grid.front().label, c.baseLabel);
    // A packet delayed by exactly the base label lies on the baseline.
    plot.plotPacket(1, c.baseLabel, 0);
    EXPECT_EQ(canvas.operations()[canvas.operations().size() - 3],
              lineOperation(500, kBaselineY, 505, kBaselineY, kBlack));
  }
}

// A vertical line is drawn every 1000 packets, at x = 500 + 1000 * step * k, for k up to 20000
// packets and only while x stays within the width. At step 5 this gives 500 and 5500, with 10500
// already past 10275. Step 0.2 gives all 21 lines from 500 to 4500. Step 20 gives only the line at
// the margin.
TEST(DelayPlotTest, VerticalGridEveryThousandPacketsUpToTwentyThousand) {
  const struct {
    const char* name;
    float xStep;
    std::vector<float> xs;
  } cases[] = {
      {"zoom 50", 5, {500, 5500}},
      {"zoom 2", 0.2f, {500,  700,  900,  1100, 1300, 1500, 1700, 1900, 2100, 2300, 2500,
                        2700, 2900, 3100, 3300, 3500, 3700, 3900, 4100, 4300, 4500}},
      {"zoom 200", 20, {500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunParameters parameters = openingParameters();
    RecordingCanvas canvas(kWidth, kHeight);
    DelayPlot plot(canvas);
    plot.prepare(parameters, c.xStep);
    // Only the operations appended by drawVerticalGrid are compared; everything before this index
    // belongs to prepare.
    const std::size_t gridEnd = canvas.operations().size();
    plot.drawVerticalGrid();
    const std::vector<CanvasOperation> drawn(
        canvas.operations().begin() + static_cast<std::ptrdiff_t>(gridEnd),
        canvas.operations().end());
    std::vector<CanvasOperation> expected;
    for (const float x : c.xs) expected.push_back(lineOperation(x, 0, x, kBaselineY, kLightCyan));
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      // Zoom 2 steps by the float nearest 0.2, so allow its rounding.
      EXPECT_NEAR(drawn[i].x1, expected[i].x1, 1e-3);
      EXPECT_EQ(drawn[i].x2, drawn[i].x1);
      EXPECT_EQ(drawn[i].y1, 0);
      EXPECT_EQ(drawn[i].y2, kBaselineY);
      EXPECT_EQ(drawn[i].colour, kLightCyan);
      // Grid lines are drawn in their palette colour, not in the foreground colour used by the
      // markers.
      EXPECT_FALSE(drawn[i].foreground);
    }
  }
}

// Checks the segment and the cross of markers for the first packet against exact values.
TEST(DelayPlotTest, FirstSegmentStartsAtLeftMarginOnTheBaseline) {
  RecordingCanvas canvas(kWidth, kHeight);
  DelayPlot plot(canvas);
  plot.prepare(openingParameters(), kOpeningStep);
  const std::size_t start = canvas.operations().size();
  plot.plotPacket(1, 160, 0);

  // 160 ms is 60 above the base label 100, so y = 2009.25 - 60 * 25.115625 = 502.3125.
  const float y = kBaselineY - 60 * 25.115625f;
  // The segment runs from the margin on the baseline to (505, y). The markers are two diagonals of
  // a cross reaching 20 twips either side of that point.
  const std::vector<CanvasOperation> expected = {
      lineOperation(500, kBaselineY, 505, y, kBlack),
      foregroundLineOperation(485, y - 20, 525, y + 20),
      foregroundLineOperation(485, y + 20, 525, y - 20),
  };
  const std::vector<CanvasOperation> drawn(
      canvas.operations().begin() + static_cast<std::ptrdiff_t>(start), canvas.operations().end());
  EXPECT_EQ(drawn, expected);
}

// Each segment runs from the previous packet's point to the new one's and takes the colour of the
// new packet's code: 0 black, 12 light red, 10 light green.
TEST(DelayPlotTest, SegmentIntoAPacketTakesThatPacketsColour) {
  RecordingCanvas canvas(kWidth, kHeight);
  DelayPlot plot(canvas);
  plot.prepare(openingParameters(), kOpeningStep);
  // Played, lost far below the baseline, discarded, played.
  const struct {
    double delay;
    int colourCode;
    Rgb colour;
  } packets[] = {{160, 0, kBlack}, {-840, 12, kLightRed}, {130, 10, kLightGreen}, {155, 0, kBlack}};

  // Before any packet the trace starts at the left margin on the baseline.
  float previousX = 500;
  float previousY = kBaselineY;
  std::int64_t index = 0;
  for (const auto& packet : packets) {
    ++index;
    SCOPED_TRACE(index);
    plot.plotPacket(index, packet.delay, packet.colourCode);
    const auto& operations = canvas.operations();
    const CanvasOperation& segment = operations[operations.size() - 3];
    // Packet n lies at x = 500 + 5 * n at this zoom.
    const float x = 500 + 5 * static_cast<float>(index);
    EXPECT_EQ(segment.colour, packet.colour);
    EXPECT_FALSE(segment.foreground);
    EXPECT_EQ(segment.x1, previousX);
    EXPECT_EQ(segment.y1, previousY);
    EXPECT_EQ(segment.x2, x);
    // The markers are in the foreground colour whatever the packet's fate.
    EXPECT_TRUE(operations[operations.size() - 2].foreground);
    EXPECT_TRUE(operations[operations.size() - 1].foreground);
    // A lost packet's point lies far below the bottom edge, to be clipped.
    if (packet.colourCode == 12) {
      // -840 ms is 940 below the base: 2009.25 + 940 * 25.115625 is about 25618, far below the
      // 2115-twip canvas.
      EXPECT_GT(segment.y2, 20000);
    }
    // The segment's end becomes the next expected start, so any gap in the trace would fail.
    previousX = segment.x2;
    previousY = segment.y2;
  }
}

// A delay equal to a label must land on the float y of that grid line exactly, so the grid and the
// trace have to compute y the same way.
TEST(DelayPlotTest, DelayOnALabelLiesExactlyOnItsGridLine) {
  RecordingCanvas canvas(kWidth, kHeight);
  DelayPlot plot(canvas);
  plot.prepare(openingParameters(), kOpeningStep);
  const std::vector<GridLine> grid = horizontalGrid(canvas);
  std::int64_t index = 0;
  for (const GridLine& line : grid) {
    SCOPED_TRACE(line.label);
    plot.plotPacket(++index, line.label, 0);
    EXPECT_EQ(canvas.operations()[canvas.operations().size() - 3].y2, line.y);
  }
}

TEST(DelayPlotTest, TickStandsAtThePreviousPacketAndLeavesTheTraceAlone) {
  RecordingCanvas canvas(kWidth, kHeight);
  DelayPlot plot(canvas);
  plot.prepare(openingParameters(), kOpeningStep);
  plot.drawVerticalGrid();
  for (std::int64_t index = 1; index < 50; ++index) plot.plotPacket(index, 150, 0);
  // The last operation is the second marker of packet 49, which starts at y + 20; subtracting 20
  // recovers that packet's y.
  const float y49 = canvas.operations().back().y1 - 20;

  // Packet 49 stands at x 500 + 5 * 49 = 745, so the tick line is drawn there, from the top to the
  // baseline.
  plot.tick();
  EXPECT_EQ(canvas.operations().back(), lineOperation(745, 0, 745, kBaselineY, kLightCyan));

  plot.plotPacket(50, 150, 0);
  const auto& operations = canvas.operations();
  // The next segment still starts at packet 49's point, so tick does not move the trace.
  EXPECT_EQ(operations[operations.size() - 3], lineOperation(745, y49, 750, y49, kBlack));
}

// A second prepare clears the canvas and resets the trace's start point.
TEST(DelayPlotTest, PrepareWipesThePreviousRun) {
  RecordingCanvas canvas(kWidth, kHeight);
  DelayPlot plot(canvas);
  plot.prepare(openingParameters(), kOpeningStep);
  plot.plotPacket(1, 300, 12);
  plot.prepare(openingParameters(), kOpeningStep);
  // The recorded list starts again with the clear operation.
  EXPECT_EQ(canvas.operations().front(), clearOperation());
  // The new run's trace starts again at the left margin.
  plot.plotPacket(1, 100, 0);
  EXPECT_EQ(canvas.operations()[canvas.operations().size() - 3],
            lineOperation(500, kBaselineY, 505, kBaselineY, kBlack));
}

// Colour codes run from 0 to 15; 16 and -1 both throw std::out_of_range.
TEST(DelayPlotTest, ColourCodeOutsideThePaletteIsRefused) {
  RecordingCanvas canvas(kWidth, kHeight);
  DelayPlot plot(canvas);
  plot.prepare(openingParameters(), kOpeningStep);
  EXPECT_THROW(plot.plotPacket(1, 100, 16), std::out_of_range);
  EXPECT_THROW(plot.plotPacket(1, 100, -1), std::out_of_range);
}

// The codes used for the trace and the grid map to these named colours.
TEST(PaletteColourTest, TraceAndGridColours) {
  EXPECT_EQ(paletteColour(0), kBlack);
  EXPECT_EQ(paletteColour(10), kLightGreen);
  EXPECT_EQ(paletteColour(11), kLightCyan);
  EXPECT_EQ(paletteColour(12), kLightRed);
  EXPECT_EQ(paletteColour(15), kWhite);
}

}  // namespace
}  // namespace linkwright
