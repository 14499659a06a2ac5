// Studies end to end: rows as --summary would give them, the same for any
// number of jobs and shards, parseable in every format, and refused before
// any run when asked for wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "run/figure_catalogue.h"

namespace linkwright::testing {
namespace {

// Shared study settings: the fixed seed 3 and 4 runs make every study built on them give the same
// numbers each time.
const std::vector<std::string> kLossyPath{
    "--set",      "CoreLossRate=3", "--set", "LocalAccOccup=40", "--set",
    "hscale=200", "--seed",         "3",     "--runs",           "4"};

// Takes args by value, so kLossyPath stays unchanged for the other tests.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

CliResult run(const std::vector<std::string>& args) {
  TemporaryDirectory directory;
  return runCli(args, directory.path());
}

// Finds a named header cell by linear search. A missing name records a failure that names it.
std::size_t column(const std::vector<std::string>& header, const std::string& name) {
  const auto found = std::find(header.begin(), header.end(), name);
  EXPECT_NE(found, header.end()) << name;
  return static_cast<std::size_t>(found - header.begin());
}

// Formats a study cell the way the test expects a --summary cell to read: fixed, three decimals.
// An empty cell becomes "n/a", and a tiny negative such as "-0.0004", which prints as "-0.000",
// becomes "0.000".
std::string threeDecimals(const std::string& cell) {
  if (cell.empty()) return "n/a";
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(3);
  text << std::stod(cell);
  return text.str() == "-0.000" ? "0.000" : text.str();
}

// The sweep over two codecs gives a header and two point rows, and row 2 is G.729A. Its mean, sd
// and 95 % bounds must equal the --summary table for the same settings, once both are rounded to
// three decimals.
TEST(Studies, APointsRowHoldsTheNumbersOfSummaryForTheSameSettings) {
  const CliResult study = run(with(kLossyPath, {"--sweep", "codectype=G.711PLC,G.729A"}));
  ASSERT_EQ(study.exitStatus, 0) << study.err;
  const auto lines = splitLines(study.out);
  ASSERT_EQ(lines.size(), 3u);
  const auto header = splitTabs(lines[0]);
  EXPECT_EQ(header[0], "point");
  EXPECT_EQ(header[1], "codectype");
  EXPECT_EQ(header[2], "runs");
  EXPECT_EQ(header[3], "stopped");
  // Each figure contributes four columns (_mean, _sd, _ci95_low, _ci95_high) after the four fixed
  // columns.
  EXPECT_EQ(header.size(), 4 + figureCatalogue().size() * 4);  // every figure of the catalogue
  const auto row = splitTabs(lines[2]);
  EXPECT_EQ(row[1], "G.729A");
  EXPECT_EQ(row[2], "4");
  // An empty stopped cell means all 4 runs of the point finished.
  EXPECT_EQ(row[3], "");

  const CliResult summary = run(with(kLossyPath, {"--set", "codectype=G.729A", "--summary"}));
  ASSERT_EQ(summary.exitStatus, 0) << summary.err;
  const auto table = splitLines(summary.out);
  ASSERT_EQ(table.size(), 1 + figureCatalogue().size());  // the same figures
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto cells = splitTabs(table[i]);
    SCOPED_TRACE(cells[0]);
    // cells[0] is the figure name, and its point column is found by adding the suffix. Summary
    // cells 3, 4, 7 and 8 are compared with the mean, sd, low and high columns.
    EXPECT_EQ(threeDecimals(row[column(header, cells[0] + "_mean")]), cells[3]);
    EXPECT_EQ(threeDecimals(row[column(header, cells[0] + "_sd")]), cells[4]);
    EXPECT_EQ(threeDecimals(row[column(header, cells[0] + "_ci95_low")]), cells[7]);
    EXPECT_EQ(threeDecimals(row[column(header, cells[0] + "_ci95_high")]), cells[8]);
  }
}

// Every jitterbuff entry crossed with CoreLossRate 0, 1, 2 and 3 must print the same with one job
// or two. Three shards, concatenated and put back into point order, must give the same lines.
TEST(Studies, OutputIsTheSameForOneJobOrTwoAndAcrossShards) {
  const auto study = with(kLossyPath, {"--sweep", "jitterbuff=*", "--sweep", "CoreLossRate=0:3:1"});
  const CliResult one = run(with(study, {"--jobs", "1"}));
  const CliResult two = run(with(study, {"--jobs", "2"}));
  ASSERT_EQ(one.exitStatus, 0) << one.err;
  EXPECT_EQ(two.out, one.out);
  std::string sharded;
  for (const char* shard : {"0/3", "1/3", "2/3"}) {
    auto args = with(study, {"--shard", shard});
    // Only the first shard prints the header; "sharded" is still empty before it runs.
    if (!sharded.empty()) args.push_back("--no-header");
    const CliResult part = run(args);
    ASSERT_EQ(part.exitStatus, 0) << part.err;
    sharded += part.out;
  }
  auto whole = splitLines(one.out);
  auto parts = splitLines(sharded);
  ASSERT_EQ(parts.size(), whole.size());
  EXPECT_EQ(parts[0], whole[0]);
  // std::stoul reads the leading point number and stops at the first tab, so rows compare by
  // point.
  const auto byPoint = [](const std::string& a, const std::string& b) {
    return std::stoul(a) < std::stoul(b);
  };
  // Sorting from index 1 keeps the header in place while restoring point order across the shards.
  std::sort(parts.begin() + 1, parts.end(), byPoint);
  EXPECT_EQ(parts, whole);
}

// The second value, "x", cannot be read as an occupancy, so that point stops in its first run. Its
// row, like the first, must carry the same cells in TSV, CSV and JSON Lines.
TEST(Studies, CsvAndJsonLinesParseToTheSameNumbers) {
  const auto study = with(kLossyPath, {"--sweep", "LocalAccOccup=40,x"});
  const CliResult tsv = run(study);
  const CliResult csv = run(with(study, {"--format", "csv"}));
  const CliResult jsonl = run(with(study, {"--format", "jsonl"}));
  // The second point stops in its first run, is reported, and gives status 1.
  EXPECT_EQ(tsv.exitStatus, 1);
  EXPECT_NE(tsv.err.find("point 1 (LocalAccOccup=x) run 1 stopped: type mismatch"),
            std::string::npos)
      << tsv.err;
  const auto tsvLines = splitLines(tsv.out);
  const auto csvLines = splitLines(csv.out);
  auto jsonLines = splitLines(jsonl.out);
  ASSERT_FALSE(jsonLines.empty());
  EXPECT_EQ(jsonLines[0].rfind("{\"manifest\": {", 0), 0u);
  jsonLines.erase(jsonLines.begin());  // the rows follow what made them
  ASSERT_EQ(csvLines.size(), 3u);
  ASSERT_EQ(jsonLines.size(), 2u);
  const auto header = splitTabs(tsvLines[0]);
  for (std::size_t r = 0; r < 2; ++r) {
    const auto cells = splitTabs(tsvLines[r + 1]);
    const nlohmann::json object = nlohmann::json::parse(jsonLines[r]);
    // Each JSON object has exactly one key per TSV column.
    ASSERT_EQ(object.size(), header.size());
    std::string joined;
    for (std::size_t i = 0; i < header.size(); ++i) {
      SCOPED_TRACE(header[i]);
      const nlohmann::json& value = object.at(header[i]);
      // An empty TSV cell must be JSON null. A number is compared as a double, since JSON may
      // spell it differently. Anything else must be the same string.
      if (cells[i].empty()) {
        EXPECT_TRUE(value.is_null());
      } else if (value.is_number()) {
        EXPECT_EQ(value.get<double>(), std::stod(cells[i]));
      } else {
        EXPECT_EQ(value.get<std::string>(), cells[i]);
      }
      // The CSV line must equal the TSV cells joined with commas, so none of these cells needed
      // quoting.
      joined += (i ? "," : "") + cells[i];
    }
    EXPECT_EQ(csvLines[r + 1], joined);
  }
  // The stopped point reports 0 runs and its reason, while the first point's stopped value is
  // null.
  EXPECT_EQ(nlohmann::json::parse(jsonLines[1]).at("stopped"), "type mismatch");
  EXPECT_EQ(nlohmann::json::parse(jsonLines[1]).at("runs"), 0);
  EXPECT_TRUE(nlohmann::json::parse(jsonLines[0]).at("stopped").is_null());
}

// The value "2", quotes included, cannot be read as an occupancy, so point 0 stops with 0 runs. In
// CSV its inner quotes are doubled and the field is wrapped in quotes: "2" becomes """2""".
TEST(Studies, CsvQuotesAValueHoldingQuotes) {
  const CliResult quoted = run(
      {"--sweep", "LocalAccOccup=\"2\"", "--runs", "1", "--set", "hscale=200", "--format", "csv"});
  const auto lines = splitLines(quoted.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("0,\"\"\"2\"\"\",0,type mismatch,,", 0), 0u) << lines[1];
}

// In JSON Lines, after the manifest, each figure gets one comparison line in catalogue order,
// found by figureIndex. For MOSCQvalue, G.729A against G.711PLC over 4 paired runs: G.711PLC did
// better in all four, and the mean difference is negative.
TEST(Studies, CompareReportsPairedDifferencesAndWhichValueDidBetter) {
  const CliResult result =
      run(with(kLossyPath, {"--compare", "codectype=G.711PLC,G.729A", "--format", "jsonl"}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  auto lines = splitLines(result.out);
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());                         // the manifest
  ASSERT_EQ(lines.size(), figureCatalogue().size());  // every figure of the catalogue
  const nlohmann::json mos = nlohmann::json::parse(lines[figureIndex(*findFigure("MOSCQvalue"))]);
  EXPECT_EQ(mos.at("figure"), "MOSCQvalue");
  EXPECT_EQ(mos.at("value"), "G.729A");
  EXPECT_EQ(mos.at("against"), "G.711PLC");
  EXPECT_EQ(mos.at("pairs"), 4);
  EXPECT_EQ(mos.at("against_better"), 4);
  EXPECT_LT(mos.at("mean_difference").get<double>(), 0);
  // The interval's lower bound must lie below the mean difference.
  EXPECT_LT(mos.at("ci95_low").get<double>(), mos.at("mean_difference").get<double>());
  const nlohmann::json loss = nlohmann::json::parse(lines[figureIndex(*findFigure("LossRate"))]);
  EXPECT_EQ(loss.at("ties"), 4);  // the same draws lose the same packets
  // Identical losses correlate perfectly; the codec moves MOS-CQ nearly in step.
  EXPECT_NEAR(loss.at("correlation").get<double>(), 1, 1e-12);
  EXPECT_GT(mos.at("correlation").get<double>(), 0.9);

  // Without a format option, the comparison prints a table: a header starting with "figure", then
  // one row per figure.
  const CliResult table = run(with(kLossyPath, {"--compare", "codectype=G.711PLC,G.729A"}));
  const auto rows = splitLines(table.out);
  ASSERT_EQ(rows.size(), 1 + figureCatalogue().size());
  EXPECT_EQ(rows[0].rfind("figure", 0), 0u);
  // One row a figure, in the catalogue's order.
  for (const FigureInfo& figure : figureCatalogue()) {
    const std::string& row = rows[1 + figureIndex(figure)];
    // A row's first field runs up to the first space or tab and must be the figure's key.
    EXPECT_EQ(row.substr(0, row.find_first_of(" \t")), figure.key);
  }
}

// The search looks for the Base_Delay at which RCQvalue first drops below 70, to a tolerance of
// 0.5. The output lines are the header, the tested points, the crossing and the uncertainty
// bracket.
TEST(Studies, FindPrintsItsPointsAndTheCrossing) {
  const CliResult result = run({"--find", "Base_Delay=100:400", "--until", "RCQvalue<70",
                                "--tolerance", "0.5", "--runs", "3", "--set", "hscale=200"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto lines = splitLines(result.out);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "Base_Delay\truns\tRCQvalue_mean\tRCQvalue_ci95_low\tRCQvalue_ci95_high\tmeets");
  EXPECT_EQ(lines[lines.size() - 2].rfind("crossing: RCQvalue<70 from Base_Delay=23", 0), 0u)
      << lines[lines.size() - 2];
  // The bracket, from the printed points: the nearest on either side of the
  // crossing whose interval misses 70.
  std::string below;
  std::string above;
  bool crossed = false;
  // Only point rows are scanned: the header and the last two lines are skipped.
  for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    // This split keeps empty cells, including a trailing one, so a short row shows up as fewer
    // than six cells.
    for (std::size_t tab; (tab = lines[i].find('\t', start)) != std::string::npos;
         start = tab + 1) {
      cells.push_back(lines[i].substr(start, tab - start));
    }
    cells.push_back(lines[i].substr(start));
    ASSERT_EQ(cells.size(), 6u) << lines[i];
    // A point is sure when its whole 95 % interval lies on one side of 70: the high bound is below
    // it, or the low bound above it.
    const bool sure = std::stod(cells[4]) < 70 || std::stod(cells[3]) > 70;
    // Once a row's meets cell reads "yes", crossed stays true. "below" becomes the last sure point
    // before that row; "above" becomes the first sure point from it onward.
    crossed = crossed || cells[5] == "yes";
    if (sure && !crossed) below = cells[0];
    if (sure && crossed && above.empty()) above = cells[0];
  }
  ASSERT_FALSE(below.empty());
  ASSERT_FALSE(above.empty());
  EXPECT_EQ(lines.back(), "uncertain: from Base_Delay=" + below + " to " + above +
                              ", the nearest tested points on either side whose 95 % interval "
                              "excludes 70");
  // The points it tries do not depend on the threads that run them.
  const CliResult oneJob =
      run({"--find", "Base_Delay=100:400", "--until", "RCQvalue<70", "--tolerance", "0.5", "--runs",
           "3", "--set", "hscale=200", "--jobs", "1"});
  EXPECT_EQ(oneJob.out, result.out);

  // If the condition already holds at the lowest value, the output reports no crossing and names
  // that value.
  const CliResult low = run({"--find", "Base_Delay=0:400", "--until", "RCQvalue<99", "--runs", "2",
                             "--set", "hscale=200"});
  EXPECT_NE(low.out.find("crossing: none; RCQvalue<99 already holds at Base_Delay=0"),
            std::string::npos)
      << low.out;
  // If the condition holds at no value up to the top of the range, the output says so.
  const CliResult never = run({"--find", "Base_Delay=0:100", "--until", "RCQvalue<10", "--runs",
                               "2", "--set", "hscale=200"});
  EXPECT_NE(never.out.find("holds nowhere up to Base_Delay=100"), std::string::npos) << never.out;
}

// A log directory gets one file per point and run: the point is numbered from 0 in four digits,
// the run from 1 in two. No default logfile.dat is written.
TEST(Studies, LogDirectoryHoldsAFilePerPointAndRun) {
  TemporaryDirectory directory;
  std::filesystem::create_directory(directory.path() / "logs");
  const CliResult result = runCli(
      {"--sweep", "CoreLossRate=0,1", "--runs", "2", "--set", "hscale=200", "--log-dir", "logs"},
      directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  for (const char* name : {"point-0000-run-01.dat", "point-0000-run-02.dat",
                           "point-0001-run-01.dat", "point-0001-run-02.dat"}) {
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "logs" / name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "logfile.dat"));
}

// 3 seconds give 150 packets and 1 second gives 50, so 50 packets a second. "--log none" writes no
// file, and a file name sends the log there instead of logfile.dat.
TEST(Studies, DurationSetsThePacketCountAndLogNoneWritesNoLog) {
  TemporaryDirectory directory;
  const CliResult result =
      runCli({"--duration", "3", "--set", "hscale=3", "--json", "--log", "none"}, directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.out.find("\"packets\": 150,"), std::string::npos) << result.out;
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "logfile.dat"));
  const CliResult elsewhere =
      runCli({"--duration", "1", "--json", "--log", "call.dat"}, directory.path());
  ASSERT_EQ(elsewhere.exitStatus, 0) << elsewhere.err;
  EXPECT_NE(elsewhere.out.find("\"packets\": 50,"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(directory.path() / "call.dat"));
}

#ifdef LINKWRIGHT_CLI_HAS_CHART
TEST(Studies, PlotWritesAFigureLargeEnoughForAReport) {
  TemporaryDirectory directory;
  const CliResult result = runCli({"--sweep", "CoreLossRate=0:4:2", "--runs", "2", "--set",
                                   "hscale=200", "--plot", "mos.png", "--until", "MOSCQvalue<3.9"},
                                  directory.path());
  // The three points of CoreLossRate 0, 2 and 4 still print the header plus three rows.
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(splitLines(result.out).size(), 4u);  // the rows are printed as without --plot
  const std::string png = readFile(directory.path() / "mos.png");
  ASSERT_GT(png.size(), 24u);
  // A PNG file starts with one byte and then the letters "PNG". The IHDR chunk stores the width at
  // byte 16 and the height at byte 20, each as a big-endian 32-bit value.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Builds a 32-bit value from four bytes, most significant first.
  const auto bigEndian = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  EXPECT_GE(bigEndian(16), 1200u);  // the header's width and height
  EXPECT_GE(bigEndian(20), 800u);
}
#endif

// Every malformed study must exit with status 2, name the option and text on standard error, print
// nothing, and leave the directory empty.
TEST(Studies, BadStudiesAreUsageErrorsNamingTheOptionAndText) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Worked limits: two sweeps of 0:999:1 give 1000 × 1000 points, over 100000. A 201-character
  // title is one over the limit. Control characters come back escaped, as \x07 or \t.
  const Case cases[] = {
      {{"--sweep", "CoreLossRate="}, "--sweep \"CoreLossRate=\""},
      {{"--sweep", "CoreLossRate=0:5:0"}, "STEP must not be 0"},
      {{"--sweep", "CoreLossRate=5:0:1"}, "never reached"},
      {{"--sweep", "CoreLossRate=0:999:1", "--sweep", "Base_Delay=0:999:1"}, "more than 100000"},
      {{"--sweep", "Nope=1"}, "no setting is called \"Nope\""},
      {{"--find", "CoreLossRate=0:5", "--until", "Nope<3"}, "--until \"Nope<3\""},
      {{"--find", "codectype=0:5", "--until", "MOSCQvalue<3"}, "not a number setting"},
      {{"--find", "CoreLossRate=0:5"}, "--find needs --until"},
      {{"--sweep", "codectype=*", "--shard", "3/2"}, "--shard takes K/N"},
      {{"--sweep", "codectype=*", "--jobs", "0"}, "--jobs takes a whole number"},
      {{"--plot", "x.png"}, "--plot needs a study"},
      {{"--sweep", "codectype=*", "--plot", "missing/x.png"}, "--plot takes a file that can be"},
      {{"--sweep", "codectype=*", "--plot", "x.gif"}, "ending in .svg or .png"},
      {{"--sweep", "codectype=*", "--plot", "x.svg", "--plot-figure", "Nope"},
       "--plot-figure takes a figure's field name, not \"Nope\""},
      {{"--sweep", "codectype=*", "--plot", "x.svg", "--plot-title", std::string(201, 'T')},
       "--plot-title takes a title of 1 to 200 characters without control characters, not "
       "\"TTTTTTTTTT"},
      {{"--sweep", "codectype=*", "--plot", "x.svg", "--plot-title", "bell\a"},
       "--plot-title takes a title of 1 to 200 characters without control characters, not "
       "\"bell\\x07\""},
      {{"--sweep", "codectype=*", "--plot", "x.svg", "--plot-title", "tab\there"},
       "without control characters, not \"tab\\there\""},
      {{"--sweep", "codectype=*", "--plot", "x.svg", "--plot-title", ""},
       "--plot-title takes a title of 1 to 200 characters"},
      {{"--find", "CoreLossRate=0:5", "--until", "MOSCQvalue<3", "--tolerance", "0"},
       "--tolerance takes a number above 0"},
      {{"--sweep", "codectype=*", "--tolerance", "1"}, "--tolerance requires --find"},
      {{"--sweep", "codectype=*", "--plot-figure", "MOSCQvalue"}, "--plot-figure requires --plot"},
      {{"--sweep", "codectype=*", "--sweep", "Check1=*", "--sweep", "hscale=50", "--plot", "x.svg"},
       "one or two swept settings, not 3"},
      {{"--sweep", "codectype=*", "--until", "MOSCQvalue<3"}, "--until goes with --find"},
      {{"--sweep", "codectype=*", "--json"}, "--json and --summary print single runs"},
      {{"--sweep", "codectype=*", "--summary"}, "--json and --summary print single runs"},
      {{"--sweep", "codectype=*", "--find", "CoreLossRate=0:5", "--until", "MOSCQvalue<3"},
       "--find searches one setting alone"},
      {{"--sweep", "codectype=*", "--compare", "codectype=G.711PLC,G.729A"},
       "--compare codectype and --sweep codectype set the same setting"},
      {{"--compare", "codectype=G.711PLC"}, "two values or more"},
      {{"--sweep", "codectype=*", "--format", "xml"},
       "--format takes tsv, csv, jsonl or table, not \"xml\""},
      {{"--sweep", "codectype=*", "--log-dir", "missing"}, "--log-dir takes an existing"},
      {{"--duration", "0"}, "--duration takes a number of seconds"},
      {{"--duration", "100000"}, "outside 1 packet to 1000000 twips"},
      {{"--duration", "5", "--plot-width", "500"}, "give one"},
      {{"--log", ""}, "--log takes a file name or none"},
      // A second axis on one setting would overwrite the first in every point.
      {{"--sweep", "codectype=*", "--sweep", "codectype=G.729A"},
       "--sweep codectype is given twice: give its values in one --sweep"},
      {{"--sweep", "Check1=*", "--sweep", "Check2=*"},
       "--sweep Check1 and --sweep Check2 are one MTU pair"},
      {{"--sweep", "jitterbuff=20:200:20"},
       "FROM:TO:STEP takes a number setting, and \"jitterbuff\" is a list: give entries A,B,C "
       "or *"},
      {{"--sweep", "codectype=*", "--packets", "p.csv"},
       "--packets reports the runs of one scenario; a study reports each point's figures"},
      {{"--compare", "codectype=G.711PLC,G.729A", "--breakdown"},
       "--breakdown reports the runs of one scenario"},
      {{"--find", "CoreLossRate=0:5", "--until", "MOSCQvalue<3", "--no-header"},
       "--no-header goes with --sweep and --compare --format csv"},
      {{"--compare", "codectype=G.711PLC,G.729A", "--no-header"},
       "--no-header goes with --compare --format csv"},
      {{"--find", "CoreLossRate=-1e308:1e308", "--until", "MOSCQvalue<3"},
       "HI - LO is too large to search"},
      {{"--sweep", "codectype=*", "--jobs", "100000"}, "is more than four times the"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TemporaryDirectory directory;
    const CliResult result = runCli(c.args, directory.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // An empty directory shows the refusal came before any file, log or plot was created.
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
  }
}

// A study's values get the warnings --set gives; under --strict they refuse
// the study before any run, and a base value the study replaces is not
// warned about, as it is never run.
TEST(StudyWarnings, EveryValueRunIsCheckedAndOnlyThose) {
  // status is the expected exit status, and err is the prefix standard error must start with.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string loss = "Core loss (CoreLossRate): ";
  // Under --strict each value a study will run is checked, and its message is prefixed by the
  // study's option, without "warning: ". The last case sets CoreLossRate=200 as a base value that
  // the sweep replaces, so it draws nothing and the study runs.
  const Case cases[] = {
      {{"--sweep", "CoreLossRate=0.5abc,200", "--strict"},
       2,
       "linkwright-cli: --sweep: " + loss +
           "\"0.5abc\" is read as 0.5\n"
           "linkwright-cli: --sweep: " +
           loss +
           "200 lies outside 0 to 100 %: a loss above 100 % loses every packet in the core\n"},
      {{"--compare", "CoreLossRate=1,200", "--strict"},
       2,
       "linkwright-cli: --compare: " + loss +
           "200 lies outside 0 to 100 %: a loss above 100 % loses every packet in the core\n"},
      {{"--find", "CoreLossRate=1:200", "--until", "MOSCQvalue<3", "--strict"},
       2,
       "linkwright-cli: --find: " + loss +
           "200 lies outside 0 to 100 %: a loss above 100 % loses every packet in the core\n"},
      {{"--set", "CoreLossRate=200", "--sweep", "CoreLossRate=1,2", "--strict"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    TemporaryDirectory directory;
    std::vector<std::string> args = c.args;
    // The same run count and hscale are appended to every case.
    args.insert(args.end(), {"--runs", "1", "--set", "hscale=200"});
    const CliResult result = runCli(args, directory.path());
    EXPECT_EQ(result.exitStatus, c.status) << result.err;
    if (c.status == 0) {
      EXPECT_EQ(result.err, "");
      // The header and the two swept points.
      EXPECT_EQ(splitLines(result.out).size(), 3u);  // the header and two points
    } else {
      // Only a prefix is compared, because the usage text follows the messages.
      EXPECT_EQ(result.err.substr(0, c.err.size()), c.err);
      EXPECT_EQ(result.out, "");
    }
  }
}

// Without --strict the same value draws one --sweep warning, and both points still run.
TEST(StudyWarnings, WithoutStrictTheStudyRunsAfterTheWarning) {
  TemporaryDirectory directory;
  const CliResult result = runCli(
      {"--sweep", "CoreLossRate=0.5abc,1", "--runs", "1", "--set", "hscale=200"}, directory.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err,
            "linkwright-cli: warning: --sweep: Core loss (CoreLossRate): \"0.5abc\" is read as "
            "0.5\n");
  EXPECT_EQ(splitLines(result.out).size(), 3u);
}

// A range written with exponents keeps the step's decimals.
TEST(StudyRanges, ExponentStepsPrintTheirDecimals) {
  TemporaryDirectory directory;
  // The range 0 to 0.3 in steps of 0.1 gives four points. Each value must print with exactly the
  // step's one decimal, 0.1 to 0.3, with 0 printed as "0".
  const CliResult result =
      runCli({"--sweep", "CoreLossRate=0:3e-1:1e-1", "--runs", "1", "--set", "hscale=200"},
             directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto lines = splitLines(result.out);
  ASSERT_EQ(lines.size(), 5u);
  std::vector<std::string> values;
  // Column 1 of each point row holds the swept value; column 0 holds the point number.
  for (std::size_t i = 1; i < lines.size(); ++i) values.push_back(splitTabs(lines[i])[1]);
  EXPECT_EQ(values, (std::vector<std::string>{"0", "0.1", "0.2", "0.3"}));
}

}  // namespace
}  // namespace linkwright::testing
