/*
 * Tests that the quality plot draws onto a recording canvas, comparing whole operation lists so
 * that order counts. prepare clears the canvas and lays a light cyan grid with number labels. Each
 * plotPacket then adds a black segment from the previous point plus a foreground cross at the new
 * one. x starts at 500 twips and moves by the step given to prepare for each packet index. y maps
 * R onto the canvas height, measured up from the bottom edge.
 */
#include "output/quality_plot.h"

#include <gtest/gtest.h>

#include <vector>

#include "output/recording_canvas.h"

namespace linkwright {
namespace {

// The inner size of the window's `callquality` canvas; the grid runs to the
// delay plot's width, handed in, which need not be this canvas's own.
constexpr float kWidth = 10275;
// 1755 / 110 gives about 15.95 twips per R point, so R 110 would reach the top edge.
constexpr float kHeight = 1755;
constexpr float kDelayPlotWidth = 9000;
constexpr float kRScale = kHeight / 110;

// R 0 maps to 1755; R 100 maps to 1755 - 1595.45 = 159.545, which is kHeight / 11.
float yOfR(float r) {
  return kHeight - r * kRScale;
}

// Drops the operations recorded before start, so a test can skip the grid that prepare drew.
std::vector<CanvasOperation> drawnSince(const RecordingCanvas& canvas, std::size_t start) {
  return {canvas.operations().begin() + static_cast<std::ptrdiff_t>(start),
          canvas.operations().end()};
}

// One packet is a black segment from the previous point, then two ±20 twip diagonals that form an
// X centred on (x, y).
std::vector<CanvasOperation> packetOperations(float xFrom, float yFrom, float x, float y) {
  return {lineOperation(xFrom, yFrom, x, y, kBlack),
          foregroundLineOperation(x - 20, y - 20, x + 20, y + 20),
          foregroundLineOperation(x - 20, y + 20, x + 20, y - 20)};
}

TEST(QualityPlotTest, GridAtEveryTwentyRWithLabelsAbove) {
  RecordingCanvas canvas(kWidth, kHeight);
  QualityPlot plot(canvas);
  plot.prepare(kDelayPlotWidth, 5);

  std::vector<CanvasOperation> expected = {clearOperation()};
  for (const int r : {0, 20, 40, 60, 80, 100}) {
    const float y = yOfR(static_cast<float>(r));
    // The grid ends at the delay plot width handed to prepare, 9000 here, not at the canvas width.
    expected.push_back(lineOperation(500, y, kDelayPlotWidth, y, kLightCyan));
    // Each label sits at x 5, 200 twips above its grid line.
    expected.push_back(pointOperation(5, y - 200));
    expected.push_back(numberOperation(5, y - 200, r));
  }
  EXPECT_EQ(canvas.operations(), expected);
  // R = 0 on the bottom edge; R = 100 one eleventh of the height down.
  EXPECT_EQ(canvas.operations()[1].y1, kHeight);
  EXPECT_NEAR(canvas.operations()[16].y1, kHeight / 11, 1e-3);
}

TEST(QualityPlotTest, TraceStartsAtR93AndRunsFlatAt93LessIe) {
  const struct {
    const char* codec;
    double flatR;
  } cases[] = {{"G.711PLC", 93}, {"G.729A", 82}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codec);
    RecordingCanvas canvas(kWidth, kHeight);
    QualityPlot plot(canvas);
    plot.prepare(kWidth, 5);
    const std::size_t start = canvas.operations().size();
    for (std::int64_t index = 1; index <= 3; ++index) plot.plotPacket(index, c.flatR);

    const float y = yOfR(static_cast<float>(c.flatR));
    // The first segment always leaves from R 93 at x 500, whatever R the packet has.
    std::vector<CanvasOperation> expected = packetOperations(500, yOfR(93), 505, y);
    for (const float x : {510.f, 515.f}) {
      const auto next = packetOperations(x - 5, y, x, y);
      expected.insert(expected.end(), next.begin(), next.end());
    }
    EXPECT_EQ(drawnSince(canvas, start), expected);
  }
}

TEST(QualityPlotTest, DipIsTracedInBlackAndTheNextSegmentStartsFromIt) {
  RecordingCanvas canvas(kWidth, kHeight);
  QualityPlot plot(canvas);
  // A step of 0.2 is not exact in float, so the expected x values below are computed in float as
  // well.
  plot.prepare(kWidth, 0.2f);
  plot.plotPacket(1, 93);
  const std::size_t start = canvas.operations().size();
  plot.plotPacket(2, 91.4375);
  plot.plotPacket(3, 91.5);

  const float x2 = 500 + 2 * 0.2f;
  const float x3 = 500 + 3 * 0.2f;
  std::vector<CanvasOperation> expected =
      packetOperations(500 + 0.2f, yOfR(93), x2, yOfR(91.4375f));
  const auto third = packetOperations(x2, yOfR(91.4375f), x3, yOfR(91.5f));
  expected.insert(expected.end(), third.begin(), third.end());
  EXPECT_EQ(drawnSince(canvas, start), expected);
}

// The second prepare must both clear the canvas and reset the trace's start point.
TEST(QualityPlotTest, PrepareWipesThePreviousRunAndRestartsAtR93) {
  RecordingCanvas canvas(kWidth, kHeight);
  QualityPlot plot(canvas);
  plot.prepare(kWidth, 5);
  plot.plotPacket(1, 50);
  plot.prepare(kWidth, 20);
  EXPECT_EQ(canvas.operations().front(), clearOperation());
  // 19 is one clear plus six grid rows of three operations each.
  EXPECT_EQ(canvas.operations().size(), 19u);
  plot.plotPacket(1, 93);
  // At step 20 index 1 lands at x 520, and the segment starts from R 93, not from the previous
  // run's R 50.
  EXPECT_EQ(canvas.operations()[19], lineOperation(500, yOfR(93), 520, yOfR(93), kBlack));
}

}  // namespace
}  // namespace linkwright
