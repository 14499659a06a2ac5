/*
 * Checks StudyRowScanner, which decides from one line of text and a point number whether a study
 * row has exactly the shape and values the study writes for that point, in JSONL, TSV or CSV. Each
 * case in the first two tests uses a fresh scanner at point 3, whose axis value is "30". The last
 * test walks one scanner through points in order and out of order, because the scanner keeps the
 * point's text and axis values from one call to the next.
 */
#include "study/study_row_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace linkwright {
namespace {

// Point 3 of a sweep of LocalAccOccup over 0, 10, 20, 30, 40.
const std::vector<StudyColumn> kColumns = studyColumns({"LocalAccOccup"}, {"MOSCQvalue"});
// Point 3 of these five values is "30", which is the value jsonRow writes by default.
const std::vector<StudyManifestAxis> kAxes{{"LocalAccOccup", {"0", "10", "20", "30", "40"}}};

// Builds the JSONL row for point 3 as the study writes it, with one space after each colon and
// comma and the members in column order; each parameter replaces one member's text, so a case
// changes only that member.
std::string jsonRow(const std::string& mean, const std::string& runs = "3",
                    const std::string& stopped = "null", const std::string& value = "\"30\"") {
  return "{\"point\": 3, \"LocalAccOccup\": " + value + ", \"runs\": " + runs +
         ", \"stopped\": " + stopped + ", \"MOSCQvalue_mean\": " + mean +
         ", \"MOSCQvalue_sd\": null, \"MOSCQvalue_ci95_low\": 3.9, \"MOSCQvalue_ci95_high\": 4.3}";
}

struct Case {
  const char* name;
  std::string line;
  bool accepted;
};

// Each case gets a new scanner, so no case inherits the point text that an earlier case left
// behind.
void expectScans(StudyRowSyntax syntax, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StudyRowScanner scanner(syntax, kColumns, kAxes);
    EXPECT_EQ(scanner.accepts(c.line, 3), c.accepted);
  }
}

// Refused means left to the full check, which names the fault or, for a
// JSON shape the scan does not read, accepts the row.
TEST(StudyRowScanner, AcceptsOnlyJsonRowsAsTheStudyWritesThem) {
  // Only the space after the point's colon is dropped, so every value is right but the spacing is
  // not the study's.
  std::string unspaced = jsonRow("4.1");
  unspaced.replace(unspaced.find(": 3"), 3, ":3");
  // substr(11) cuts off the 11 characters of {"point": 3, and substr(28) cuts off the 28
  // characters up to the end of the "LocalAccOccup" name, so those cases swap out only the point
  // number or only the member name.
  expectScans(
      StudyRowSyntax::kJsonl,
      {
          {"as written", jsonRow("4.1"), true},
          {"negative, long", jsonRow("-0.11743481829762459"), true},
          {"an exponent", jsonRow("1e-05"), true},
          {"a stop", jsonRow("4.1", "3", "\"output\""), true},
          {"no value", jsonRow("null"), true},
          {"another point", "{\"point\": 4" + jsonRow("4.1").substr(11), false},
          {"another point's value", jsonRow("4.1", "3", "null", "\"20\""), false},
          {"the value as a number", jsonRow("4.1", "3", "null", "30"), false},
          {"a number as text", jsonRow("\"4.1\""), false},
          {"a leading zero", jsonRow("04.1"), false},
          {"a bare point", jsonRow("4."), false},
          {"beyond a double", jsonRow("1e999"), false},
          {"more digits than a double holds", jsonRow("1" + std::string(400, '0')), false},
          {"runs signed", jsonRow("4.1", "-3"), false},
          {"runs fractional", jsonRow("4.1", "3.0"), false},
          {"runs past 64 bits", jsonRow("4.1", "18446744073709551616"), false},
          {"an escape", jsonRow("4.1", "3", "\"a\\u0041\""), false},
          {"a control byte", jsonRow("4.1", "3", "\"a\tb\""), false},
          {"a byte above ASCII", jsonRow("4.1", "3", "\"\xc3\xa9\""), false},
          {"spaced otherwise", unspaced, false},
          {"a member renamed", "{\"point\": 3, \"LocalAccOcc\"" + jsonRow("4.1").substr(28), false},
          {"cut short", jsonRow("4.1").substr(0, 60), false},
          {"a trailing space", jsonRow("4.1") + ' ', false},
          {"a member more", jsonRow("4.1").substr(0, jsonRow("4.1").size() - 1) + ", \"extra\": 1}",
           false},
      });
}

// Here a TSV row has eight cells: point, axis value, runs, stopped, then the mean, sd and two
// interval ends of the one figure. An empty cell means no value, and a trailing tab makes a ninth
// cell.
TEST(StudyRowScanner, ReadsTsvAndCsvCellsAsTheFullCheckDoes) {
  expectScans(StudyRowSyntax::kTsv,
              {
                  {"as written", "3\t30\t3\t\t4.1\t\t3.9\t4.3", true},
                  {"an exponent, a nan", "3\t30\t3\terror\t1e-05\tnan\t3.9\t4.3", true},
                  {"another point", "4\t30\t3\t\t4.1\t\t3.9\t4.3", false},
                  {"another point's value", "3\t20\t3\t\t4.1\t\t3.9\t4.3", false},
                  {"text for a number", "3\t30\t3\t\t4.x\t\t3.9\t4.3", false},
                  {"beyond a double", "3\t30\t3\t\t1e999\t\t3.9\t4.3", false},
                  {"runs signed", "3\t30\t-3\t\t4.1\t\t3.9\t4.3", false},
                  {"runs empty", "3\t30\t\t\t4.1\t\t3.9\t4.3", false},
                  {"a cell short", "3\t30\t3\t\t4.1\t\t3.9", false},
                  {"a cell more", "3\t30\t3\t\t4.1\t\t3.9\t4.3\t", false},
                  {"quotes are text in tsv", "3\t\"30\"\t3\t\t4.1\t\t3.9\t4.3", false},
              });
  // In CSV a quoted cell may hold commas and doubled quotes. "4,1" stays one cell, so the cell
  // count is still eight, but the mean cell is not a number.
  expectScans(StudyRowSyntax::kCsv,
              {
                  {"as written", "3,30,3,,4.1,,3.9,4.3", true},
                  {"quoted cells", "3,\"30\",3,\"stopped, \"\"late\"\"\",\"4.1\",,3.9,4.3", true},
                  {"quotes mid-cell", "3,3\"0\",3,,4.1,,3.9,4.3", true},
                  {"a quoted separator in a number", "3,30,3,,\"4,1\",,3.9,4.3", false},
                  {"a cell short", "3,30,3,,4.1,,3.9", false},
              });
}

// The point's text and axis values are kept from one point to the next, and
// worked out afresh on a jump.
TEST(StudyRowScanner, FollowsThePointsInOrderAndOnAJump) {
  // With no figure columns, a row is point, a, b, runs and stopped. b varies fastest, so point 4
  // takes a's second value and b's second (4 / 3 = 1, 4 % 3 = 1), giving y and 2.
  const std::vector<StudyColumn> columns = studyColumns({"a", "b"}, {});
  const std::vector<StudyManifestAxis> axes{{"a", {"x", "y"}}, {"b", {"1", "2", "3"}}};
  StudyRowScanner scanner(StudyRowSyntax::kTsv, columns, axes);
  const std::vector<std::string> rows{"0\tx\t1\t1\t", "1\tx\t2\t1\t", "2\tx\t3\t1\t",
                                      "3\ty\t1\t1\t", "4\ty\t2\t1\t", "5\ty\t3\t1\t"};
  // After 0 to 5 in order, the list jumps back from 5 to 1, forward from 1 to 4, and back from 5
  // to 0.
  for (std::size_t point : {0u, 1u, 2u, 3u, 4u, 5u, 1u, 4u, 5u, 0u}) {
    SCOPED_TRACE(point);
    EXPECT_TRUE(scanner.accepts(rows[point], point));
    // The next row in the list belongs to another point (after point 5 it wraps to row 0), so it
    // has to be refused.
    EXPECT_FALSE(scanner.accepts(rows[(point + 1) % rows.size()], point));
  }
  // With twelve values on one axis, the point text grows from one digit to two at point 10, so the
  // kept text changes length mid-sequence.
  std::vector<StudyManifestAxis> twelveValues{{"a", {}}};
  for (int v = 0; v < 12; ++v) twelveValues[0].values.push_back(std::to_string(v));
  const std::vector<StudyColumn> oneAxis = studyColumns({"a"}, {});
  StudyRowScanner counting(StudyRowSyntax::kTsv, oneAxis, twelveValues);
  for (std::size_t point = 0; point < 12; ++point) {
    const std::string text = std::to_string(point);
    EXPECT_TRUE(counting.accepts(text + '\t' + text + "\t1\t", point)) << point;
  }
}

}  // namespace
}  // namespace linkwright
