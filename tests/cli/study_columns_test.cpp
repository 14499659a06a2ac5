// The columns a study's reader asks for: --figures picks and orders them in
// every format, --format table shows them to people, and a comparison runs
// at every point of a sweep with each side's level beside the difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

// Shared options for every study below: a fixed seed and three runs, so that separate commands
// built on them can be compared cell by cell and give the same numbers.
const std::vector<std::string> kPath{"--set", "LocalAccOccup=40", "--set", "hscale=200", "--seed",
                                     "5",     "--runs",           "3"};

// Takes args by value, so the caller's vector is untouched; for example, with(kPath,
// {"--summary"}) returns the eight options of kPath followed by "--summary".
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Each call gets its own temporary directory. A nonzero exit is recorded as a failure with
// standard error shown, but the result is still returned, so the test goes on and reports later
// mismatches too.
CliResult run(const std::vector<std::string>& args) {
  TemporaryDirectory directory;
  const CliResult result = runCli(args, directory.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  return result;
}

// JSON lines after their first record, the study's manifest.
std::vector<std::string> jsonlRows(const std::string& out) {
  std::vector<std::string> lines = splitLines(out);
  EXPECT_FALSE(lines.empty());
  // Returning here keeps erase from being called on an empty vector after the failure above has
  // been recorded.
  if (lines.empty()) return lines;
  // rfind at position 0 matches only at the start, so this checks that the first line begins the
  // manifest object.
  EXPECT_EQ(lines[0].rfind("{\"manifest\": {", 0), 0u) << lines[0];
  lines.erase(lines.begin());
  return lines;
}

// Splits on every comma with no quoting, so "a,,b" gives {"a", "", "b"}, a trailing comma gives an
// empty last cell, and an empty line gives one empty cell.
std::vector<std::string> splitCommas(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  // Each cell runs from start up to the next comma; start then moves past that comma, and the text
  // after the last comma is pushed after the loop.
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    cells.push_back(line.substr(start, comma - start));
  cells.push_back(line.substr(start));
  return cells;
}

// Picks the splitter for the two delimited formats, so one loop can check both TSV and CSV rows.
std::vector<std::string> cellsOf(const std::string& line, const std::string& format) {
  return format == "csv" ? splitCommas(line) : splitTabs(line);
}

// Puts a comparison cell into the form the test expects from --summary: an empty cell becomes
// "n/a", and "1.23456" becomes "1.235".
std::string threeDecimals(const std::string& cell) {
  if (cell.empty()) return "n/a";
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(3);
  text << std::stod(cell);
  // Small negatives round to "-0.000" in fixed notation; mapping that to "0.000" lets a value of
  // -0.0001 still match a summary cell of zero.
  return text.str() == "-0.000" ? "0.000" : text.str();
}

TEST(StudyColumns, FiguresPickAndOrderTheColumnsOfASweepInEachFormat) {
  // Two points, at 0 and 3 % core loss.
  const auto sweep = with(kPath, {"--sweep", "CoreLossRate=0,3"});
  for (const std::string format : {"tsv", "csv"}) {
    SCOPED_TRACE(format);
    const auto whole = splitLines(run(with(sweep, {"--format", format})).out);
    const auto picked =
        splitLines(run(with(sweep, {"--format", format, "--figures", "MOSCQvalue,LossRate"})).out);
    // Picking figures drops columns, not rows: both outputs have the header and one line per
    // point.
    ASSERT_EQ(picked.size(), whole.size());
    const auto header = cellsOf(picked[0], format);
    // The four leading columns stay, then the four statistics of each picked figure in the order
    // they were named on --figures.
    EXPECT_EQ(header,
              (std::vector<std::string>{"point", "CoreLossRate", "runs", "stopped",
                                        "MOSCQvalue_mean", "MOSCQvalue_sd", "MOSCQvalue_ci95_low",
                                        "MOSCQvalue_ci95_high", "LossRate_mean", "LossRate_sd",
                                        "LossRate_ci95_low", "LossRate_ci95_high"}));
    // Each picked cell is the cell of that column without --figures.
    const auto wholeHeader = cellsOf(whole[0], format);
    for (std::size_t r = 1; r < picked.size(); ++r) {
      const auto cells = cellsOf(picked[r], format);
      const auto wholeCells = cellsOf(whole[r], format);
      ASSERT_EQ(cells.size(), header.size());
      for (std::size_t c = 0; c < header.size(); ++c) {
        // Each column is found by name in the full header, so the check does not rely on where the
        // column sat without --figures.
        const auto at = std::find(wholeHeader.begin(), wholeHeader.end(), header[c]);
        ASSERT_NE(at, wholeHeader.end());
        // The iterator distance gives the column's index in the full row.
        EXPECT_EQ(cells[c], wholeCells[static_cast<std::size_t>(at - wholeHeader.begin())])
            << header[c];
      }
    }
  }
  const auto whole = jsonlRows(run(with(sweep, {"--format", "jsonl"})).out);
  const auto picked =
      jsonlRows(run(with(sweep, {"--format", "jsonl", "--figures", "MOSCQvalue,LossRate"})).out);
  // After the manifest line is removed, one object remains for each of the two sweep points.
  ASSERT_EQ(picked.size(), 2u);
  for (std::size_t r = 0; r < picked.size(); ++r) {
    const nlohmann::json object = nlohmann::json::parse(picked[r]);
    const nlohmann::json all = nlohmann::json::parse(whole[r]);
    // Twelve keys: the four leading ones plus four statistics for each of the two picked figures.
    ASSERT_EQ(object.size(), 12u);
    // Every key that is kept must have the same JSON value as in the full output; at() also fails
    // if the key is missing there.
    for (const auto& [key, value] : object.items()) EXPECT_EQ(value, all.at(key)) << key;
    // JSON objects keep their keys in the order written.
    EXPECT_LT(picked[r].find("MOSCQvalue_ci95_high"), picked[r].find("LossRate_mean"));
  }
}

// Unlike threeDecimals, this has no case for an empty cell; std::stod throws on text that is not a
// number.
std::string fixed(const std::string& cell, int decimals) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(decimals);
  text << std::stod(cell);
  return text.str();
}

// Splits on any run of whitespace, so a padded table line gives its visible cells; a blank cell
// gives no word at all.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(StudyColumns, TableShowsEachFigureAtItsDecimals) {
  const auto sweep =
      with(kPath, {"--sweep", "CoreLossRate=0,3", "--figures", "MOSCQvalue,LossRate"});
  const CliResult table = run(with(sweep, {"--format", "table"}));
  // The table right-aligns the point index, leaves the stopped column blank, and pads each column
  // to its header's width.
  EXPECT_EQ(table.out,
            "point  CoreLossRate  runs  stopped  MOSCQvalue_mean  MOSCQvalue_sd  "
            "MOSCQvalue_ci95_low  MOSCQvalue_ci95_high  LossRate_mean  LossRate_sd  "
            "LossRate_ci95_low  LossRate_ci95_high\n"
            "    0  0                3                      1.58           0.24                 "
            "1.00                  2.17          1.040        0.406              0.032            "
            "   2.048\n"
            "    1  3                3                      1.54           0.23                 "
            "0.98                  2.11          3.509        1.013              0.993            "
            "   6.025\n");
  // The same numbers as the tab-separated rows, MOS at two decimals and loss
  // at three.
  const auto tsv = splitLines(run(sweep).out);
  const auto shown = splitLines(table.out);
  ASSERT_EQ(shown.size(), tsv.size());
  // The header words match the TSV header cells exactly, in the same order.
  EXPECT_EQ(words(shown[0]), splitTabs(tsv[0]));
  for (std::size_t r = 1; r < tsv.size(); ++r) {
    const auto cells = splitTabs(tsv[r]);
    // Point, swept value and runs are copied as they are; index 3, stopped, is skipped because its
    // blank cell gives no word in the table.
    std::vector<std::string> expected(cells.begin(), cells.begin() + 3);  // stopped is blank
    for (std::size_t c = 4; c < cells.size(); ++c)
      expected.push_back(fixed(cells[c], c < 8 ? 2 : 3));
    EXPECT_EQ(words(shown[r]), expected);
  }
}

TEST(StudyColumns, SummaryPrintsTheFiguresAskedInTheirOrder) {
  const auto whole = splitLines(run(with(kPath, {"--summary"})).out);
  const auto picked =
      splitLines(run(with(kPath, {"--summary", "--figures", "RStandard,JitterLevel"})).out);
  // Finds the summary line that starts with the key and a tab; the tab keeps a key from matching a
  // longer key with the same start.
  const auto lineOf = [&](const std::string& key) {
    return *std::find_if(whole.begin(), whole.end(),
                         [&](const std::string& line) { return line.rfind(key + '\t', 0) == 0; });
  };
  // The picked summary is the full summary's first line, then one line per named figure in the
  // order asked, not in the full output's order.
  EXPECT_EQ(picked,
            (std::vector<std::string>{whole[0], lineOf("RStandard"), lineOf("JitterLevel")}));
}

// The rows of a comparison across a sweep are the rows of separate
// comparisons at each point, led by the swept values.
TEST(StudyColumns, CompareAcrossASweepEqualsACompareAtEachPoint) {
  // Each side of the comparison is a codec; the sweeps below add settings on top of it.
  const auto compare = with(kPath, {"--compare", "codectype=G.711PLC,G.729A"});
  for (const std::string format : {"csv", "jsonl"}) {
    SCOPED_TRACE(format);
    const bool csv = format == "csv";
    // Each command's manifest says what made it, so only the rows compare.
    const auto rowsOf = [csv](const std::string& out) {
      // CSV keeps every line, header included; JSONL drops the leading manifest.
      return csv ? splitLines(out) : jsonlRows(out);
    };
    // Two sweeps make a grid of four points; the expected rows follow the same order, CoreLossRate
    // outer and jitterbuff inner.
    const auto swept = rowsOf(run(with(compare, {"--sweep", "CoreLossRate=0,2", "--sweep",
                                                 "jitterbuff=40mS,80mS", "--format", format}))
                                  .out);
    std::vector<std::string> expected;
    // The CSV header starts with the swept settings' names, followed by the header of a single
    // comparison.
    if (csv) expected.push_back("CoreLossRate,jitterbuff,");
    for (const char* loss : {"0", "2"}) {
      for (const char* buffer : {"40mS", "80mS"}) {
        auto lines =
            rowsOf(run(with(compare, {"--set", std::string("CoreLossRate=") + loss, "--set",
                                      std::string("jitterbuff=") + buffer, "--format", format}))
                       .out);
        if (csv) {
          // Only the first single comparison adds its header, while expected still holds just the
          // header line; after that, every header line is dropped.
          if (expected.size() == 1) expected[0] += lines[0];
          lines.erase(lines.begin());
        }
        for (const std::string& line : lines) {
          // CSV rows get the swept values as leading cells. JSON rows get them as the first two
          // keys, holding strings: substr(1) drops the opening brace, so {"figure": ...} becomes
          // {"CoreLossRate": "0", "jitterbuff": "40mS", "figure": ...}.
          expected.push_back(csv ? std::string(loss) + ',' + buffer + ',' + line
                                 : "{\"CoreLossRate\": \"" + std::string(loss) +
                                       "\", \"jitterbuff\": \"" + buffer + "\", " + line.substr(1));
        }
      }
    }
    EXPECT_EQ(swept, expected);
  }
}

// Each side's mean and interval are what --summary gives for that side on
// the same seed and runs; the columns before them are as they were.
TEST(StudyColumns, ComparisonRowsEndWithEachSidesSummaryFigures) {
  const CliResult compare = run(with(kPath, {"--set", "CoreLossRate=2", "--compare",
                                             "codectype=G.711PLC,G.729A", "--format", "csv"}));
  const auto lines = splitLines(compare.out);
  const auto header = splitCommas(lines[0]);
  // The first twelve columns are the comparison's own columns, in order.
  EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 12),
            (std::vector<std::string>{"figure", "unit", "value", "against", "pairs",
                                      "mean_difference", "ci95_low", "ci95_high", "value_better",
                                      "against_better", "ties", "correlation"}));
  // The last six hold each side's mean and 95 % bounds, the value side first.
  EXPECT_EQ(std::vector<std::string>(header.begin() + 12, header.end()),
            (std::vector<std::string>{"value_mean", "value_ci95_low", "value_ci95_high",
                                      "against_mean", "against_ci95_low", "against_ci95_high"}));
  // Runs --summary for one codec on the same options and loss as the comparison, so it sees the
  // same runs.
  const auto summaryOf = [&](const char* codec) {
    return splitLines(
        run(with(kPath, {"--set", "CoreLossRate=2", "--set", codec, "--summary"})).out);
  };
  // The value columns are checked against the G.729A summary and the against columns against
  // G.711PLC, the second and first codecs named in the comparison.
  const auto g729 = summaryOf("codectype=G.729A");
  const auto g711 = summaryOf("codectype=G.711PLC");
  // Both outputs have one header line and then one line per figure, in the same order, so line i
  // matches line i.
  ASSERT_EQ(lines.size(), g729.size());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto cells = splitCommas(lines[i]);
    const auto ours = splitTabs(g729[i]);
    const auto theirs = splitTabs(g711[i]);
    SCOPED_TRACE(cells[0]);
    // The figure key in the first cell must match before the numbers are compared.
    ASSERT_EQ(ours[0], cells[0]);
    // Summary cells 3, 7 and 8 hold the mean and the 95 % bounds, already at three decimals, so
    // the comparison's cells are rounded the same way first.
    EXPECT_EQ(threeDecimals(cells[12]), ours[3]);
    EXPECT_EQ(threeDecimals(cells[13]), ours[7]);
    EXPECT_EQ(threeDecimals(cells[14]), ours[8]);
    EXPECT_EQ(threeDecimals(cells[15]), theirs[3]);
    EXPECT_EQ(threeDecimals(cells[16]), theirs[7]);
    EXPECT_EQ(threeDecimals(cells[17]), theirs[8]);
  }
}

// --find's points as rows in every format: each the row a sweep gives at
// that value (but for its point index), with whether it meets the
// condition, then the outcome in a form the format's reader can take.
TEST(StudyColumns, FindPrintsItsPointsInEveryFormat) {
  // Searches core loss from 0 to 20 for where the mean MOSCQvalue first drops below 1.5, to a
  // tolerance of 4.
  const auto find = with(kPath, {"--find", "CoreLossRate=0:20", "--until", "MOSCQvalue<1.5",
                                 "--tolerance", "4", "--figures", "MOSCQvalue,LossRate"});
  const CliResult tsv = run(with(find, {"--format", "tsv"}));
  const auto lines = splitLines(tsv.out);
  // Six lines at least: the header, two or more points, the blank line and the two outcome lines.
  ASSERT_GE(lines.size(), 6u);
  const auto header = splitTabs(lines[0]);
  EXPECT_EQ(header.back(), "meets");
  // The blank line separates the point rows from the outcome.
  const auto blank = std::find(lines.begin(), lines.end(), "");
  ASSERT_NE(blank, lines.end());
  // The outcome is the default layout's last two lines.
  const auto report = splitLines(run(find).out);
  // The two outcome lines after the blank are exactly the last two lines of the default output.
  EXPECT_EQ(std::vector<std::string>(blank + 1, lines.end()),
            std::vector<std::string>(report.end() - 2, report.end()));
  std::vector<std::string> values;
  for (auto line = lines.begin() + 1; line != blank; ++line) {
    const auto cells = splitTabs(*line);
    values.push_back(cells[1]);
    // Runs a one-point sweep at the value --find tried, with the same figures.
    const auto sweep = splitLines(run(with(kPath, {"--sweep", "CoreLossRate=" + cells[1],
                                                   "--figures", "MOSCQvalue,LossRate"}))
                                      .out);
    auto expected = splitTabs(sweep[1]);
    // The sweep numbers its only point 0, so the find's own index is put in its place before
    // comparing.
    expected[0] = cells[0];
    // Cell 4 is the MOSCQvalue mean, after point, value, runs and stopped; the last cell says
    // whether it meets the condition.
    expected.push_back(std::stod(cells[4]) < 1.5 ? "yes" : "no");
    EXPECT_EQ(cells, expected);
  }
  // The first and last rows are the ends of the searched range.
  EXPECT_EQ(values.front(), "0");
  EXPECT_EQ(values.back(), "20");

  // CSV keeps standard output one table; the outcome goes to standard error.
  TemporaryDirectory directory;
  const CliResult csv = runCli(with(find, {"--format", "csv"}), directory.path());
  ASSERT_EQ(csv.exitStatus, 0) << csv.err;
  // Only the header and one line per point go to standard output: no blank line and no outcome.
  EXPECT_EQ(splitLines(csv.out).size(), values.size() + 1);
  EXPECT_EQ(csv.err.rfind("crossing: MOSCQvalue<1.5 from CoreLossRate=", 0), 0u) << csv.err;

  const auto jsonl = jsonlRows(run(with(find, {"--format", "jsonl"})).out);
  // One object per point, then the outcome as a final object.
  ASSERT_EQ(jsonl.size(), values.size() + 1);
  // The first point, at no loss, does not meet the condition.
  EXPECT_EQ(nlohmann::json::parse(jsonl[0]).at("meets"), "no");
  const nlohmann::json outcome = nlohmann::json::parse(jsonl.back());
  EXPECT_EQ(outcome.at("search"), "crossing");
  EXPECT_EQ(outcome.at("condition"), "MOSCQvalue<1.5");
  EXPECT_EQ(outcome.at("setting"), "CoreLossRate");
  // The numbers standard error shows for the crossing and the last failing value must be written
  // exactly as JSON writes them.
  EXPECT_NE(csv.err.find("from CoreLossRate=" + outcome.at("crossing").dump() + " (not at " +
                         outcome.at("last_failing").dump() + ")"),
            std::string::npos)
      << csv.err;

  const auto table = splitLines(run(with(find, {"--format", "table"})).out);
  // The table has the same lines as TSV, and its last three, the blank line and the outcome, are
  // identical.
  ASSERT_EQ(table.size(), lines.size());
  EXPECT_EQ(words(table[0]), header);
  EXPECT_EQ(std::vector<std::string>(table.end() - 3, table.end()),
            std::vector<std::string>(lines.end() - 3, lines.end()));
}

// No loss beats 20 % loss on MOS-CQ in every run; 0.05 % loses no packet
// in these runs, so it ties the best and no test can tell them apart. The
// difference is the paired comparison of the two points.
TEST(StudyColumns, BestNamesThePointAndThoseNotSignificantlyWorse) {
  // Points are numbered in the order given, so 20 % is point 0, 0 % point 1 and 0.05 % point 2.
  const auto sweep = std::vector<std::string>{"--sweep",   "CoreLossRate=20,0,0.05",
                                              "--runs",    "4",
                                              "--seed",    "2",
                                              "--set",     "hscale=200",
                                              "--figures", "MOSCQvalue",
                                              "--best",    "MOSCQvalue"};
  const auto lines = splitLines(run(sweep).out);
  // Nine lines: the header, three rows, the blank line and four lines of verdict.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
            (std::vector<std::string>{
                "best MOSCQvalue (higher is better): point 1 (CoreLossRate=0), mean 4.13",
                "point 0 (CoreLossRate=20): significantly worse: difference -1.46, 95 % interval "
                "-1.62 to -1.29 over 4 paired runs",
                "point 2 (CoreLossRate=0.05): the same as the best in each of 4 paired runs: no "
                "test",
                "not significantly worse than the best (paired t, 95 %): point 2 "
                "(CoreLossRate=0.05)"}));

  const auto jsonl = jsonlRows(run(with(sweep, {"--format", "jsonl"})).out);
  // Three rows, then the verdict object.
  ASSERT_EQ(jsonl.size(), 4u);
  const nlohmann::json best = nlohmann::json::parse(jsonl.back());
  EXPECT_EQ(best.at("best"), "MOSCQvalue");
  EXPECT_EQ(best.at("better"), "higher");
  EXPECT_EQ(best.at("point"), 1);
  EXPECT_EQ(best.at("values"), nlohmann::json({{"CoreLossRate", "0"}}));
  // not_worse lists point indices, not swept values.
  EXPECT_EQ(best.at("not_worse"), nlohmann::json({2}));
  const nlohmann::json& worse = best.at("against_best").at(0);
  EXPECT_EQ(worse.at("point"), 0);
  EXPECT_EQ(worse.at("verdict"), "worse");
  EXPECT_EQ(best.at("against_best").at(1).at("verdict"), "same_every_run");
  // A separate comparison of the same two loss levels, with the same runs and seed, must give the
  // same pairs, mean difference and interval as point 0's entry in against_best.
  const auto compared =
      jsonlRows(run({"--compare", "CoreLossRate=0,20", "--runs", "4", "--seed", "2", "--set",
                     "hscale=200", "--figures", "MOSCQvalue", "--format", "jsonl"})
                    .out);
  const nlohmann::json pair = nlohmann::json::parse(compared.at(0));
  for (const char* key : {"pairs", "mean_difference", "ci95_low", "ci95_high"})
    EXPECT_EQ(worse.at(key), pair.at(key)) << key;

  // CSV stays one table; the verdict goes to standard error.
  TemporaryDirectory directory;
  const CliResult csv = runCli(with(sweep, {"--format", "csv"}), directory.path());
  EXPECT_EQ(splitLines(csv.out).size(), 4u);
  // Standard output holds the header and three rows; standard error holds exactly the four verdict
  // lines, each ending in a newline.
  EXPECT_EQ(csv.err, lines[5] + '\n' + lines[6] + '\n' + lines[7] + '\n' + lines[8] + '\n');
}

// A point without a jitter buffer pays no buffer delay and no discards, so
// it often wins; --best says so once wherever a sweep reaches one, and only
// there.
TEST(StudyColumns, BestNotesWhatADisabledBufferIsCharged) {
  const std::string note =
      "jitterbuff=Disabled plays every packet on arrival: it is charged no jitter buffer delay "
      "and no discards";
  // noted says whether this case's output should carry the note.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool noted;
  };
  // The note must appear only when a sweep reaches Disabled, whether through "*" or in a grid; a
  // sweep of other buffers, or Disabled fixed by --set, must not give it.
  const Case cases[] = {
      {"every buffer", {"--sweep", "jitterbuff=*"}, true},
      {"Disabled in a grid",
       {"--sweep", "CoreLossRate=0,1", "--sweep", "jitterbuff=Disabled"},
       true},
      {"buffers only", {"--sweep", "jitterbuff=40mS,60mS"}, false},
      {"Disabled but not swept",
       {"--sweep", "CoreLossRate=0,1", "--set", "jitterbuff=Disabled"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto args = with(c.args, {"--runs", "2", "--seed", "1", "--set", "hscale=200",
                                    "--figures", "MOSCQvalue", "--best", "MOSCQvalue"});
    const auto lines = splitLines(run(args).out);
    // Counting whole lines checks that the note is printed once, not once per point.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "note: " + note), c.noted ? 1 : 0);
    if (c.noted) {
      // When it is printed, the note is the last line of the output.
      EXPECT_EQ(lines.back(), "note: " + note);
    }
    const auto jsonl = jsonlRows(run(with(args, {"--format", "jsonl"})).out);
    const nlohmann::json best = nlohmann::json::parse(jsonl.back());
    // In JSONL the note is a key of the verdict object, present only in the noted cases.
    EXPECT_EQ(best.contains("note"), c.noted);
    if (c.noted) {
      EXPECT_EQ(best.at("note"), note);
    }
  }
}

TEST(StudyColumns, BadColumnRequestsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each message is matched as a substring of standard error.
  const Case cases[] = {
      {{"--sweep", "CoreLossRate=0,1", "--figures", "MOSCQ,LossRate"},
       "--figures: no figure is called \"MOSCQ\" (in \"MOSCQ,LossRate\"); the nearest is "
       "MOSCQvalue"},
      {{"--sweep", "CoreLossRate=0,1", "--figures", "LossRate,"},
       "--figures: figure keys separated by commas, not \"LossRate,\""},
      {{"--sweep", "CoreLossRate=0,1", "--figures", "LossRate,LossRate"},
       "--figures: \"LossRate\" is named twice in \"LossRate,LossRate\""},
      {{"--figures", "LossRate"}, "--figures picks the figures of --summary or of a study"},
      {{"--json", "--figures", "LossRate"}, "--figures picks the figures of --summary"},
      {{"--compare", "codectype=G.711PLC,G.729A", "--sweep", "CoreLossRate=0,1", "--shard", "0/2"},
       "--shard goes with --sweep alone"},
      {{"--compare", "Check1=0,1", "--sweep", "Check2=0,1"},
       "--compare Check1 and --sweep Check2 set the same setting"},
      {{"--compare", "codectype=G.711PLC,G.729A", "--sweep", "CoreLossRate=0,1", "--plot", "x.svg"},
       "--plot draws a --sweep or a --find, not a --compare"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TemporaryDirectory directory;
    const CliResult result = runCli(c.args, directory.path());
    // Exit status 2 marks a usage error; nothing goes to standard output, and the empty directory
    // shows that nothing was written before the refusal.
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
  }
}

}  // namespace
}  // namespace linkwright::testing
