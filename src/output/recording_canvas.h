#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "output/plot_canvas.h"

namespace linkwright {

enum class CanvasOperationKind { kClear, kLine, kPoint, kNumber };

// One drawing operation as a canvas received it. A line uses (x1, y1) to
// (x2, y2); a point and a printed number use (x1, y1), for a number the text
// position it was printed at. `foreground` marks a line, point or number in
// the foreground colour, in which case `colour` is unused.
struct CanvasOperation {
  CanvasOperationKind kind = CanvasOperationKind::kClear;
  float x1 = 0;
  float y1 = 0;
  float x2 = 0;
  float y2 = 0;
  Rgb colour;
  bool foreground = false;
  double value = 0;  // the printed number

  friend bool operator==(const CanvasOperation&, const CanvasOperation&) = default;
};

CanvasOperation clearOperation();
CanvasOperation lineOperation(float x1, float y1, float x2, float y2, Rgb colour);
CanvasOperation foregroundLineOperation(float x1, float y1, float x2, float y2);
CanvasOperation pointOperation(float x, float y);
CanvasOperation numberOperation(float x, float y, double value);

// One line of text per operation, e.g. "line 500 2009.25 10275 2009.25 #00ffff",
// "line 480 1980 520 2020 fg", "point 5 1809.25", "number 5 1809.25 100",
// "clear"; coordinates written shortest round-trip.
std::string describe(const CanvasOperation& operation);
std::ostream& operator<<(std::ostream& out, const CanvasOperation& operation);

// A canvas that keeps the list of operations it receives, for checking the
// plots' geometry exactly. Like a real canvas, clear wipes what was drawn, so
// the list starts again with the clear.
class RecordingCanvas final : public PlotCanvas {
 public:
  // lineHeightTwips: how far printNumber moves the text position down.
  RecordingCanvas(float widthTwips, float heightTwips, float lineHeightTwips = 192);

  void clear() override;
  void drawLine(float x1, float y1, float x2, float y2, Rgb colour) override;
  void drawLine(float x1, float y1, float x2, float y2) override;
  void setPoint(float x, float y) override;
  void printNumber(double value) override;
  float scaleWidth() const override { return width_; }
  float scaleHeight() const override { return height_; }

  const std::vector<CanvasOperation>& operations() const { return operations_; }
  // The operations of one kind, in order.
  std::vector<CanvasOperation> operationsOf(CanvasOperationKind kind) const;

 private:
  float width_;
  float height_;
  float lineHeight_;
  float textX_ = 0;
  float textY_ = 0;
  std::vector<CanvasOperation> operations_;
};

}  // namespace linkwright
