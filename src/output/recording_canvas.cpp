/*
 * Builds CanvasOperation records and turns them into text for checking plot geometry.
 * RecordingCanvas adds one record per drawing call and tracks the text position the way a real
 * canvas does, so numbers are recorded where they would be printed. clear restarts the list, so
 * the list only holds what has been drawn since the last clear.
 */
#include "output/recording_canvas.h"

#include <ostream>

#include "output/canvas_text.h"

namespace linkwright {

CanvasOperation clearOperation() {
  // A default CanvasOperation has kind kClear with all fields zero, which is the clear record.
  return {};
}

CanvasOperation lineOperation(float x1, float y1, float x2, float y2, Rgb colour) {
  CanvasOperation operation;
  operation.kind = CanvasOperationKind::kLine;
  operation.x1 = x1;
  operation.y1 = y1;
  operation.x2 = x2;
  operation.y2 = y2;
  operation.colour = colour;
  return operation;
}

CanvasOperation foregroundLineOperation(float x1, float y1, float x2, float y2) {
  // The colour is left at its default because a foreground line ignores it; this keeps two equal
  // foreground lines equal under operator==.
  CanvasOperation operation = lineOperation(x1, y1, x2, y2, Rgb{});
  operation.foreground = true;
  return operation;
}

CanvasOperation pointOperation(float x, float y) {
  CanvasOperation operation;
  operation.kind = CanvasOperationKind::kPoint;
  operation.x1 = x;
  operation.y1 = y;
  operation.foreground = true;
  return operation;
}

CanvasOperation numberOperation(float x, float y, double value) {
  // A number starts from a point record, so it is marked foreground and carries its text position
  // in (x1, y1).
  CanvasOperation operation = pointOperation(x, y);
  operation.kind = CanvasOperationKind::kNumber;
  operation.value = value;
  return operation;
}

std::string describe(const CanvasOperation& operation) {
  std::string out;
  switch (operation.kind) {
    case CanvasOperationKind::kClear:
      return "clear";
    case CanvasOperationKind::kLine:
      out = "line";
      // Written in the order x1 y1 x2 y2, each in its shortest round-trip form.
      for (const float coordinate : {operation.x1, operation.y1, operation.x2, operation.y2}) {
        out.push_back(' ');
        appendShortest(out, coordinate);
      }
      out.push_back(' ');
      if (operation.foreground) {
        out += "fg";
      } else {
        // A line in an explicit colour shows it as hex, for example "#00ffff".
        appendHexColour(out, operation.colour);
      }
      return out;
    case CanvasOperationKind::kPoint:
    case CanvasOperationKind::kNumber:
      out = operation.kind == CanvasOperationKind::kPoint ? "point " : "number ";
      appendShortest(out, operation.x1);
      out.push_back(' ');
      appendShortest(out, operation.y1);
      if (operation.kind == CanvasOperationKind::kNumber) {
        out.push_back(' ');
        appendShortest(out, operation.value);
      }
      return out;
  }
  // Reached only for a kind value outside the four enumerators.
  return "unknown";
}

std::ostream& operator<<(std::ostream& out, const CanvasOperation& operation) {
  return out << describe(operation);
}

RecordingCanvas::RecordingCanvas(float widthTwips, float heightTwips, float lineHeightTwips)
    : width_(widthTwips), height_(heightTwips), lineHeight_(lineHeightTwips) {}

void RecordingCanvas::clear() {
  // The earlier drawing is wiped, so the list starts again with the clear record.
  operations_.clear();
  operations_.push_back(clearOperation());
  textX_ = 0;
  textY_ = 0;
}

void RecordingCanvas::drawLine(float x1, float y1, float x2, float y2, Rgb colour) {
  operations_.push_back(lineOperation(x1, y1, x2, y2, colour));
}

void RecordingCanvas::drawLine(float x1, float y1, float x2, float y2) {
  operations_.push_back(foregroundLineOperation(x1, y1, x2, y2));
}

// setPoint also sets the text position that the next printNumber uses.
void RecordingCanvas::setPoint(float x, float y) {
  operations_.push_back(pointOperation(x, y));
  textX_ = x;
  textY_ = y;
}

void RecordingCanvas::printNumber(double value) {
  // The number is recorded at the current text position. The text position then moves to x 0 and
  // down one line height: setPoint(5, 1809.25) followed by a print leaves it at (0, 2001.25) with
  // the default height of 192.
  operations_.push_back(numberOperation(textX_, textY_, value));
  textX_ = 0;
  textY_ += lineHeight_;
}

// Returns copies, in the order they were recorded.
std::vector<CanvasOperation> RecordingCanvas::operationsOf(CanvasOperationKind kind) const {
  std::vector<CanvasOperation> out;
  for (const CanvasOperation& operation : operations_) {
    if (operation.kind == kind) out.push_back(operation);
  }
  return out;
}

}  // namespace linkwright
