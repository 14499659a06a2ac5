#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "study/study_columns.h"
#include "study/study_manifest.h"

namespace linkwright {

// How a study's rows are written.
enum class StudyRowSyntax { kTsv, kCsv, kJsonl };

// Checks a study's rows at the speed of one scan, with no allocation: a
// tsv or csv row's cells are read in place (csv quotes undone), a JSON row
// must be the flat object the study writes, its members in column order
// with the study's spacing, and numbers are checked by their grammar. It
// accepts only rows that the full check of a merge accepts; it refuses
// everything else, which the full check then names (or accepts, for JSON
// spaced otherwise or escapes that it does not read).
class StudyRowScanner {
 public:
  // `columns` and `axes` (in grid order, the last varying fastest) must
  // outlive the scanner.
  StudyRowScanner(StudyRowSyntax syntax, const std::vector<StudyColumn>& columns,
                  const std::vector<StudyManifestAxis>& axes);

  // Whether `line` (without its newline) is a well-formed row of `point`.
  // Fastest when asked for the points in order.
  bool accepts(std::string_view line, std::size_t point);

 private:
  bool acceptsJson(std::string_view line) const;
  bool acceptsCells(std::string_view line);
  bool cellIsGood(const StudyColumn& column, std::size_t axis, std::string_view cell) const;
  std::string_view nextCell(const char*& at, const char* end);
  void moveTo(std::size_t point);
  const std::string& axisValue(std::size_t axis) const;

  StudyRowSyntax syntax_;
  const std::vector<StudyColumn>& columns_;
  const std::vector<StudyManifestAxis>& axes_;
  // Each JSON member's text before its value: `{"point": `, `, "runs": `.
  std::vector<std::string> jsonOpenings_;
  bool jsonScannable_ = true;  // names the scan can match as written
  // The point asked last, its text and its index along each axis.
  std::size_t point_ = 0;
  char pointText_[24] = {'0'};
  std::size_t pointTextSize_ = 1;
  std::vector<std::size_t> axisIndex_;
  std::string unquoted_;  // a quoted csv cell, its capacity kept
};

}  // namespace linkwright
