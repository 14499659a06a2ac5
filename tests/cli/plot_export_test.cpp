// --svg and --png: the last run's two plots, at the window's canvas sizes.
#include <gtest/gtest.h>

#include <sstream>

#include "cli_process.h"
#include "output/canvas_geometry.h"
#include "output/field_texts.h"
#include "output/plot_call_length.h"
#include "output/svg_canvas.h"
#include "run/run_simulation.h"

namespace linkwright::testing {
namespace {

// The SVG documents of the second of two runs of `scenario`, drawn here.
std::pair<std::string, std::string> secondRunSvg(const Scenario& scenario) {
  // One random source for both runs, so the second run continues the stream the first left;
  // matching the program's files depends on that.
  RandomSource random;
  NullPacketLog log;
  FieldTexts fields;
  std::pair<std::string, std::string> documents;
  // Fresh canvases each run, and documents is overwritten, so only the second run's plots are
  // returned.
  for (int run = 1; run <= 2; ++run) {
    SvgCanvas delay(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips);
    SvgCanvas quality(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips);
    RunOutputs outputs{log, delay, quality, fields};
    runSimulation(scenario, classicCallLength(scenario.zoom), random, outputs);
    std::ostringstream delayText;
    std::ostringstream qualityText;
    delay.write(delayText);
    quality.write(qualityText);
    documents = {delayText.str(), qualityText.str()};
  }
  return documents;
}

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

TEST(SvgExport, WritesTheLastRunsPlots) {
  TemporaryDirectory directory;
  const CliResult result = runCli(
      {"--set", "CoreLossRate=4", "--set", "jitterbuff=20mS", "--runs", "2", "--svg", "plots"},
      directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string delay = readFile(directory.path() / "plots-delay.svg");
  const std::string quality = readFile(directory.path() / "plots-quality.svg");
  // Pixel sizes are the viewBox twips divided by 15: 10275/15 = 685, 2115/15 = 141 and 1755/15 =
  // 117.
  EXPECT_EQ(firstLine(delay), R"(<svg xmlns="http://www.w3.org/2000/svg" width="685" height="141" )"
                              R"(viewBox="0 0 10275 2115">)");
  EXPECT_EQ(firstLine(quality),
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="685" height="117" )"
            R"(viewBox="0 0 10275 1755">)");
  Scenario scenario;
  scenario.coreLossPct = "4";
  // Index 1 of kJitterBufferSizes must be the 20 mS that the command line set.
  scenario.jitterBuffer = ListSetting::entry(kJitterBufferSizes, 1);
  const auto [expectedDelay, expectedQuality] = secondRunSvg(scenario);
  // EXPECT_TRUE with a message avoids printing the two whole SVG documents on a mismatch.
  EXPECT_TRUE(delay == expectedDelay) << "the delay plot is not the second run's";
  EXPECT_TRUE(quality == expectedQuality) << "the quality plot is not the second run's";
  // Lost and discarded packets are in it: light red and light green lines.
  EXPECT_NE(delay.find("stroke=\"#ff0000\""), std::string::npos);
  EXPECT_NE(delay.find("stroke=\"#00ff00\""), std::string::npos);
}

TEST(SvgExport, PlotsLeaveTheResultsAlone) {
  TemporaryDirectory plain;
  TemporaryDirectory drawn;
  const std::vector<std::string> args{"--set", "CoreLossRate=4", "--runs", "2", "--json"};
  std::vector<std::string> withSvg = args;
  withSvg.insert(withSvg.end(), {"--svg", "p"});
  // Same arguments but --svg; identical output and log show that drawing changes no figure and
  // consumes no randomness.
  EXPECT_EQ(runCli(withSvg, drawn.path()).out, runCli(args, plain.path()).out);
  EXPECT_TRUE(readFile(drawn.path() / "logfile.dat") == readFile(plain.path() / "logfile.dat"));
}

TEST(SvgExport, UnwritableFileIsStatusOne) {
  TemporaryDirectory directory;
  // The absent subdirectory is never created, so opening the delay file fails.
  const CliResult result = runCli({"--svg", "absent/plots"}, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(splitLines(result.out).size(), 2u);  // the run's line is printed
  // rfind with position 0 tests that the message starts with the file-error prefix.
  EXPECT_EQ(result.err.rfind("linkwright-cli: file error: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("absent/plots-delay.svg"), std::string::npos) << result.err;
}

#ifdef LINKWRIGHT_CLI_HAS_PNG

struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PngSize&, const PngSize&) = default;
};

// The size from the IHDR chunk, which follows the 8-byte signature.
PngSize pngSize(const std::string& png) {
  // The 8-byte signature is followed by a 4-byte chunk length and then "IHDR" at offset 12, width
  // at 16 and height at 20.
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  const auto bigEndian = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // The unsigned char cast stops bytes of 0x80 and above from sign-extending into the high
      // bits.
      value = (value << 8) | static_cast<unsigned char>(png.at(at + i));
    }
    return value;
  };
  return PngSize{bigEndian(16), bigEndian(20)};
}

TEST(PngExport, WritesBothPlotsAtTheCanvasSizes) {
  struct Case {
    std::vector<std::string> args;
    PngSize delay;
    PngSize quality;
  };
  // The width follows --plot-width in twips rounded up to whole pixels: 3000/15 = 200 and 3001
  // gives 201; the heights stay as they are.
  const Case cases[] = {
      {{}, {685, 141}, {685, 117}},
      {{"--plot-width", "3000"}, {200, 141}, {200, 117}},
      {{"--plot-width", "3001"}, {201, 141}, {201, 117}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay.width);
    TemporaryDirectory directory;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--png", "plots", "--runs", "2"});
    // No QT_QPA_PLATFORM and no display: the program goes offscreen itself.
    const CliResult result = runCli(args, directory.path(), {{"DISPLAY", ""}});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(pngSize(readFile(directory.path() / "plots-delay.png")), c.delay);
    EXPECT_EQ(pngSize(readFile(directory.path() / "plots-quality.png")), c.quality);
  }
}

TEST(PngExport, UnwritableFileIsStatusOne) {
  TemporaryDirectory directory;
  const CliResult result = runCli({"--png", "absent/plots"}, directory.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("absent/plots-delay.png"), std::string::npos) << result.err;
}

TEST(PngExport, PlatformThatCannotStartIsStatusOne) {
  TemporaryDirectory directory;
  // A platform that cannot start must fail before anything is printed, so stdout stays empty and
  // no image is written.
  const CliResult result =
      runCli({"--png", "plots"}, directory.path(), {{"QT_QPA_PLATFORM", "no-such-platform"}});
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("linkwright-cli: "), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "plots-delay.png"));
}

#else

TEST(PngExport, IsAUsageErrorWithoutImageSupport) {
  TemporaryDirectory directory;
  const CliResult result = runCli({"--png", "plots"}, directory.path());
  // Status 2, unlike the file errors' 1, marks a usage error.
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("--png is not available"), std::string::npos) << result.err;
}

#endif

}  // namespace
}  // namespace linkwright::testing
