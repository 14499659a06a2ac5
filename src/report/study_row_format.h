#pragma once

#include <string>
#include <vector>

#include "study/study_axis.h"
#include "base/cell_quoting.h"
#include "study/study_row.h"

namespace linkwright {

// kTable is for people: aligned columns, each figure at its catalogue
// decimals; the others are for programs and keep every digit.
enum class StudyFormat { kTsv, kCsv, kJsonl, kTable };

// The lines a study prints, one per point:
//   point, the swept settings by name, runs, stopped, then per figure
//   FIGURE_mean FIGURE_sd FIGURE_ci95_low FIGURE_ci95_high, then any extra
//   text columns (--find's "meets")
// Numbers with '.' in their shortest round-trip form; an empty cell (null in
// JSON lines) where a statistic has no value.
class StudyRowFormat {
 public:
  // `figures`: catalogue indices of the figure columns, in order; none gives
  // every figure of the catalogue.
  StudyRowFormat(StudyFormat format, const std::vector<StudyAxis>& axes,
                 std::vector<std::size_t> figures = {}, std::vector<std::string> extraColumns = {});

  std::vector<std::string> columns() const;
  // None for JSON lines, whose objects name their keys, and for the table,
  // whose header is aligned with its rows.
  std::string headerLine() const;
  // One row of a machine format; `extra` holds the extra columns' cells.
  std::string rowLine(const StudyRow& row, const std::vector<std::string>& extra = {}) const;
  // The table for people: its header (when asked) and every row, padded to
  // the widest cell; "n/a" where a statistic has no value.
  std::vector<std::string> tableLines(const std::vector<StudyRow>& rows,
                                      const std::vector<std::vector<std::string>>& extras,
                                      bool header) const;

 private:
  std::string joined(const std::vector<std::string>& cells) const;

  StudyFormat format_;
  std::vector<std::string> axisNames_;
  std::vector<std::size_t> figures_;
  std::vector<std::string> extraColumns_;
};

// The `stopped` cell: the run error's kind in words, "error" for another
// failure, empty when every run ended.
std::string stoppedText(const StudyRow& row);


}  // namespace linkwright
