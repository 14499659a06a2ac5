/*
 * Checks that RecordingCanvas stores each call as a CanvasOperation in call order, keeps a text
 * position for printNumber, and describes every operation as one text line.
 */
#include "output/recording_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace linkwright {
namespace {

TEST(RecordingCanvasTest, NumbersArePrintedAtTheTextPositionOneLineApart) {
  // The third argument acts as the line spacing: the last number lands at 100.5 + 195 = 295.5.
  RecordingCanvas canvas(1000, 500, 195);
  canvas.clear();
  // With no setPoint yet, text starts at (0, 0).
  canvas.printNumber(1);
  canvas.setPoint(5, 100.5f);
  canvas.printNumber(-2.5);
  canvas.printNumber(3);

  const std::vector<CanvasOperation> expected = {
      clearOperation(),
      numberOperation(0, 0, 1),
      pointOperation(5, 100.5f),
      numberOperation(5, 100.5f, -2.5),
      numberOperation(0, 295.5f, 3),  // the start of the next line
  };
  EXPECT_EQ(canvas.operations(), expected);
}

TEST(RecordingCanvasTest, ClearWipesTheDrawingAndResetsTheTextPosition) {
  RecordingCanvas canvas(1000, 500);
  canvas.setPoint(40, 50);
  canvas.drawLine(1, 2, 3, 4, kLightRed);
  // clear drops the earlier operations and sends text back to (0, 0), but the scale stays at 1000
  // by 500.
  canvas.clear();
  canvas.printNumber(7);
  const std::vector<CanvasOperation> expected = {clearOperation(), numberOperation(0, 0, 7)};
  EXPECT_EQ(canvas.operations(), expected);
  EXPECT_EQ(canvas.scaleWidth(), 1000);
  EXPECT_EQ(canvas.scaleHeight(), 500);
}

TEST(RecordingCanvasTest, OperationsAreDescribedOnePerLine) {
  RecordingCanvas canvas(1000, 500);
  canvas.clear();
  canvas.drawLine(500, 2009.25f, 10275, 2009.25f, kLightCyan);
  // A line drawn without a colour is described as "fg".
  canvas.drawLine(480.2f, -20, 520, 20);
  canvas.setPoint(5, 1809.25f);
  canvas.printNumber(-42.9);

  std::vector<std::string> described;
  for (const CanvasOperation& operation : canvas.operations()) {
    described.push_back(describe(operation));
  }
  const std::vector<std::string> expected = {
      "clear",
      "line 500 2009.25 10275 2009.25 #00ffff",
      "line 480.2 -20 520 20 fg",
      "point 5 1809.25",
      "number 5 1809.25 -42.9",
  };
  EXPECT_EQ(described, expected);
  // operationsOf keeps only the operations of one kind, here the two lines.
  EXPECT_EQ(canvas.operationsOf(CanvasOperationKind::kLine).size(), 2u);
}

}  // namespace
}  // namespace linkwright
