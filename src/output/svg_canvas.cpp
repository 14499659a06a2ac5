/*
 * Records plot drawing as SVG text: each canvas call appends one element line to elements_, and
 * write wraps those lines in an svg root whose viewBox is the canvas size in twips and whose pixel
 * size is that size divided by kTwipsPerPixel. clear restarts the string with a white background
 * rect and resets the text position. setPoint moves the text position to its dot, and each
 * printNumber writes at that position, then returns x to 0 and steps y down one line. save renders
 * the whole document into memory and hands it to replaceFileContents in one call.
 */
#include "output/svg_canvas.h"

#include <ostream>
#include <sstream>

#include "engine/run_error.h"
#include "output/canvas_geometry.h"
#include "output/canvas_text.h"
#include "output/number_text.h"
#include "base/file_writing.h"

namespace linkwright {

namespace {

// Appends ` name="value"` with the value in appendShortest's form; every numeric attribute goes
// through here, so all coordinates share one number format.
void appendAttribute(std::string& out, const char* name, float value) {
  out.push_back(' ');
  out += name;
  out += "=\"";
  appendShortest(out, value);
  out.push_back('"');
}

}  // namespace

SvgCanvas::SvgCanvas(float widthTwips, float heightTwips)
    : width_(widthTwips), height_(heightTwips) {}

void SvgCanvas::clear() {
  // Drops every earlier element, so the document holds only what was drawn since the last clear.
  elements_.clear();
  elements_ += "<rect x=\"0\" y=\"0\"";
  appendAttribute(elements_, "width", width_);
  appendAttribute(elements_, "height", height_);
  elements_ += " fill=\"#ffffff\"/>\n";
  textX_ = 0;
  textY_ = 0;
}

void SvgCanvas::drawLine(float x1, float y1, float x2, float y2, Rgb colour) {
  elements_ += "<line";
  appendAttribute(elements_, "x1", x1);
  appendAttribute(elements_, "y1", y1);
  appendAttribute(elements_, "x2", x2);
  appendAttribute(elements_, "y2", y2);
  elements_ += " stroke=\"";
  appendHexColour(elements_, colour);
  elements_ += "\"/>\n";
}

void SvgCanvas::drawLine(float x1, float y1, float x2, float y2) {
  drawLine(x1, y1, x2, y2, kBlack);
}

void SvgCanvas::setPoint(float x, float y) {
  elements_ += "<circle";
  appendAttribute(elements_, "cx", x);
  appendAttribute(elements_, "cy", y);
  elements_ += " r=\"7.5\" fill=\"#000000\"/>\n";
  // The text position follows the dot, so a printNumber right after it places the number with its
  // top-left at the dot.
  textX_ = x;
  textY_ = y;
}

void SvgCanvas::printNumber(double value) {
  // The text is digits, signs, a point and spaces: nothing to escape. The
  // leading space of a non-negative number is kept by xml:space.
  elements_ += "<text";
  appendAttribute(elements_, "x", textX_);
  appendAttribute(elements_, "y", textY_);
  elements_ += " dominant-baseline=\"hanging\" xml:space=\"preserve\">";
  elements_ += numberText(value, '.');
  elements_ += "</text>\n";
  // x returns to 0 but y advances by kLineHeightTwips, so numbers printed in a row stack at the
  // left edge, one line apart.
  textX_ = 0;
  textY_ += kLineHeightTwips;
}

void SvgCanvas::write(std::ostream& out) const {
  std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
  // Size in pixels: 9000 twips wide at 15 twips to a pixel gives width 600. The viewBox stays in
  // twips, so element coordinates need no scaling.
  appendAttribute(head, "width", width_ / static_cast<float>(kTwipsPerPixel));
  appendAttribute(head, "height", height_ / static_cast<float>(kTwipsPerPixel));
  head += " viewBox=\"0 0 ";
  appendShortest(head, width_);
  head.push_back(' ');
  appendShortest(head, height_);
  head += "\">\n";
  // One pixel is 15 twips: the stroke width of a one-pixel line.
  head += "<g stroke-width=\"15\" shape-rendering=\"crispEdges\" ";
  head += "font-family=\"DejaVu Sans, sans-serif\" font-size=\"";
  appendShortest(head, kFontSizeTwips);
  head += "\">\n";
  out << head << elements_ << "</g>\n</svg>\n";
}

void SvgCanvas::save(const std::string& path) const {
  std::ostringstream text;
  write(text);
  // A non-zero code from replaceFileContents becomes a RunError carrying the path and
  // fileErrorReason's text for that code.
  if (const int error = replaceFileContents(path, text.str()); error != 0) {
    throw RunError(RunErrorKind::kFileError, "", path, fileErrorReason(error));
  }
}

}  // namespace linkwright
