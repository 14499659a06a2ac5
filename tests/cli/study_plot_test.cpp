// --plot end to end: several files from one study, their size and title,
// --find's figure, and the --plot options refused before anything runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

#ifdef LINKWRIGHT_CLI_HAS_CHART

// The width and height in a PNG file's header.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& png) {
  // Reads four bytes as an unsigned big-endian number: the bytes 00 00 03 20 give 800.
  const auto bigEndian = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  // A PNG signature carries "PNG" in bytes 1 to 3, and its header chunk stores the width at byte
  // 16 and the height at byte 20. A file that is too short or not a PNG gives {0, 0}, so the size
  // check fails without reading past the end.
  if (png.size() < 24 || png.substr(1, 3) != "PNG") return {0, 0};
  return {bigEndian(16), bigEndian(20)};
}

// A small sweep with two runs, to keep the drawing tests fast.
const std::vector<std::string> kSmallSweep{"--sweep", "CoreLossRate=0:4:2", "--runs", "2",
                                           "--set",   "hscale=200",         "--seed", "1"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(StudyPlot, EveryPlotFileIsDrawnFromTheOneStudy) {
  TemporaryDirectory directory;
  // Runs once without --plot, in the same directory, to get the output a plot must not change.
  const CliResult plain = runCli(kSmallSweep, directory.path());
  const CliResult result =
      runCli(with(kSmallSweep, {"--plot", "a.png", "--plot", "a.svg", "--plot-size", "800x600",
                                "--plot-title", "Loss & MOS-CQ"}),
             directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The rows once, as without --plot: one study, not one a file.
  EXPECT_EQ(result.out, plain.out);
  // The pixel size comes from --plot-size.
  EXPECT_EQ(pngSize(readFile(directory.path() / "a.png")),
            (std::pair<std::uint32_t, std::uint32_t>{800, 600}));
  const std::string svg = readFile(directory.path() / "a.svg");
  EXPECT_NE(svg.find("viewBox=\"0 0 800 600\""), std::string::npos);
  // The ampersand in the title is written as &amp;.
  EXPECT_NE(svg.find(">Loss &amp; MOS-CQ</text>"), std::string::npos);
  // The subtitle gives the run count and the seed from the command.
  EXPECT_NE(svg.find(">Means of 2 runs a point, seed 1; bars: 95 % confidence intervals (Student "
                     "t)</text>"),
            std::string::npos);
  EXPECT_EQ(svg.find("font-family=\"Sans Serif\""), std::string::npos);
}

// The longest title, of characters that are markup in XML and of more than
// one byte, is drawn and escaped; the SVG stays well-formed (every SVG the
// tests write is read by xmllint when its folder goes).
TEST(StudyPlot, TheLongestTitleOfMarkupCharactersStaysXml) {
  TemporaryDirectory directory;
  std::string title;
  for (int i = 0; i < 40; ++i) title += "<é&\"'";  // 200 characters, 240 bytes
  const CliResult result =
      runCli(with(kSmallSweep, {"--plot", "t.svg", "--plot-title", title}), directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::string svg = readFile(directory.path() / "t.svg");
  // The escaped form appears, and the raw "<é" never does.
  EXPECT_NE(svg.find("&lt;é&amp;"), std::string::npos);
  EXPECT_EQ(svg.find("<é"), std::string::npos);
}

TEST(StudyPlot, FindDrawsItsPointsThresholdCrossingAndBracket) {
  TemporaryDirectory directory;
  const std::vector<std::string> find{
      "--find", "CoreLossRate=0:20", "--until", "MOSCQvalue<3.6", "--runs", "4", "--seed", "1",
      "--set",  "hscale=200"};
  const CliResult plain = runCli(find, directory.path());
  // Same options as the plain run, with one SVG file added.
  const CliResult result = runCli(with(find, {"--plot", "find.svg"}), directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, plain.out);  // the report as without --plot
  const std::string svg = readFile(directory.path() / "find.svg");
  // Each fragment must appear as SVG text; "<" in the condition is written as &lt;.
  for (const std::string text : {">MOS-CQ against core loss: where it first meets MOS-CQ &lt; 3.6; "
                                 "Zoom 200 tenths of a twip "
                                 "per packet</text>",
                                 ">MOS-CQ &lt; 3.6</text>", ">Crossing: Core loss ",
                                 ">Sure to lie in ", ">Core loss (%)</text>"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
}

TEST(StudyPlot, BadPlotOptionsAreRefusedBeforeAnyRun) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Every --plot-size refusal shares this prefix, followed by the quoted text that was given.
  const std::string size = "--plot-size takes WIDTHxHEIGHT in pixels from 200 to 10000, not ";
  const Case cases[] = {
      {{"--plot-size", "12"}, size + "\"12\""},
      {{"--plot-size", "800x"}, size + "\"800x\""},
      {{"--plot-size", "x600"}, size + "\"x600\""},
      {{"--plot-size", "199x600"}, size + "\"199x600\""},
      {{"--plot-size", "800x10001"}, size + "\"800x10001\""},
      {{"--plot-size", "800X600"}, size + "\"800X600\""},
      {{"--plot-size", "800x600x2"}, size + "\"800x600x2\""},
      {{"--plot-size", "-800x600"}, size + "\"-800x600\""},
      {{"--plot-size", "800.5x600"}, size + "\"800.5x600\""},
      {{"--plot-title", ""},
       "--plot-title takes a title of 1 to 200 characters without control characters, not "
       "\"\""},
      {{"--plot", "./a.png"}, "--plot a.png and --plot ./a.png name one file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TemporaryDirectory directory;
    // Each bad option is added to an otherwise valid sweep with --plot, so only the option under
    // test can be refused.
    const CliResult result =
        runCli(with({"--sweep", "codectype=*", "--plot", "a.png"}, c.args), directory.path());
    EXPECT_EQ(result.exitStatus, 2);
    // The message must come right after the program's 16-character "linkwright-cli: " prefix.
    EXPECT_EQ(result.err.substr(0, 16 + c.message.size()), "linkwright-cli: " + c.message)
        << result.err;
    EXPECT_EQ(result.out, "");
    // Refused before any run, so no plot file or other output is written.
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
  }
  // These options are valid alone but not in this combination; only a substring of the message is
  // checked.
  const Case refused[] = {
      {{"--sweep", "codectype=*", "--plot-title", "T"}, "--plot-title requires --plot"},
      {{"--sweep", "codectype=*", "--plot-size", "800x600"}, "--plot-size requires --plot"},
      {{"--compare", "codectype=G.711PLC,G.729A", "--plot", "c.png"},
       "--plot draws a --sweep or a --find, not a --compare"},
      {{"--find", "CoreLossRate=0:5", "--until", "MOSCQvalue<3", "--plot", "f.png", "--plot-figure",
        "RCQvalue"},
       "--plot-figure goes with --sweep: --find draws its --until figure"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message);
    TemporaryDirectory directory;
    const CliResult result = runCli(c.args, directory.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
  }
}

#endif

}  // namespace
}  // namespace linkwright::testing
