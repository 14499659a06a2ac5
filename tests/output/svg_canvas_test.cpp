/*
 * Tests that SvgCanvas turns each drawing call into one SVG element in drawing order. write wraps
 * the elements in an svg root sized in pixels at 15 twips per pixel, with the viewBox in twips.
 * save writes that same document, or throws a RunError of kind file error that names the path.
 */
#include "output/svg_canvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/run_error.h"

namespace linkwright {
namespace {

// Captures what write produces, so tests can compare the whole document as one string.
std::string documentOf(const SvgCanvas& canvas) {
  std::ostringstream out;
  canvas.write(out);
  return out.str();
}

TEST(SvgCanvasTest, EachOperationIsOneElementInDrawingOrder) {
  // 10275 / 15 = 685 and 2115 / 15 = 141 pixels, the sizes the svg root reports.
  SvgCanvas canvas(10275, 2115);
  canvas.clear();
  canvas.drawLine(500, 2009.25f, 10275, 2009.25f, kLightCyan);
  canvas.setPoint(5, 1809.25f);
  // Numbers are padded as " 100 " and "-2.5 ": a leading space stands where a minus sign would go.
  canvas.printNumber(100);
  // The second number moves to x 0 of the next line, 1809.25 + 192 = 2001.25.
  canvas.printNumber(-2.5);
  // Coordinates far off the canvas are written as given; the SVG has no clipping of its own.
  canvas.drawLine(485.2f, 25618.4f, 525.2f, -20);
  canvas.drawLine(0, 0, 1, 1, kLightRed);

  EXPECT_EQ(documentOf(canvas),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"685\" height=\"141\" "
            "viewBox=\"0 0 10275 2115\">\n"
            "<g stroke-width=\"15\" shape-rendering=\"crispEdges\" "
            "font-family=\"DejaVu Sans, sans-serif\" font-size=\"160\">\n"
            "<rect x=\"0\" y=\"0\" width=\"10275\" height=\"2115\" fill=\"#ffffff\"/>\n"
            "<line x1=\"500\" y1=\"2009.25\" x2=\"10275\" y2=\"2009.25\" stroke=\"#00ffff\"/>\n"
            "<circle cx=\"5\" cy=\"1809.25\" r=\"7.5\" fill=\"#000000\"/>\n"
            "<text x=\"5\" y=\"1809.25\" dominant-baseline=\"hanging\" "
            "xml:space=\"preserve\"> 100 </text>\n"
            "<text x=\"0\" y=\"2001.25\" dominant-baseline=\"hanging\" "
            "xml:space=\"preserve\">-2.5 </text>\n"
            "<line x1=\"485.2\" y1=\"25618.4\" x2=\"525.2\" y2=\"-20\" stroke=\"#000000\"/>\n"
            "<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" stroke=\"#ff0000\"/>\n"
            "</g>\n"
            "</svg>\n");
}

TEST(SvgCanvasTest, QualityCanvasSizeAndClearStartingAfresh) {
  SvgCanvas canvas(10275, 1755);
  canvas.clear();
  canvas.setPoint(40, 50);
  canvas.printNumber(1);
  // A second clear drops every earlier element and sends text back to (0, 0).
  canvas.clear();
  canvas.printNumber(0);
  EXPECT_EQ(canvas.elements(),
            "<rect x=\"0\" y=\"0\" width=\"10275\" height=\"1755\" fill=\"#ffffff\"/>\n"
            "<text x=\"0\" y=\"0\" dominant-baseline=\"hanging\" "
            "xml:space=\"preserve\"> 0 </text>\n");
  // 1755 / 15 = 117 pixels high.
  EXPECT_NE(documentOf(canvas).find("width=\"685\" height=\"117\" viewBox=\"0 0 10275 1755\""),
            std::string::npos);
}

TEST(SvgCanvasTest, SaveWritesTheDocumentAndNamesAPathItCannotWrite) {
  SvgCanvas canvas(150, 30);
  canvas.clear();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "linkwright-svg-canvas-test.svg";
  canvas.save(path.string());
  std::ifstream file(path, std::ios::binary);
  // The file is read as raw bytes, so any change in line endings would fail the comparison.
  const std::string written((std::istreambuf_iterator<char>(file)), {});
  std::filesystem::remove(path);
  EXPECT_EQ(written, documentOf(canvas));

  // A path under a directory that does not exist cannot be written.
  const std::string missing = "/nonexistent-directory/plot.svg";
  try {
    canvas.save(missing);
    FAIL() << "expected a file error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), RunErrorKind::kFileError);
    EXPECT_EQ(error.offendingText(), missing);
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
  }
}

}  // namespace
}  // namespace linkwright
