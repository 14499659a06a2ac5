/*
 * Lays out a study's rows as TSV, CSV, JSON lines or an aligned table for people. The constructor
 * fixes the columns: point, swept setting names, runs, stopped, four statistics per chosen figure,
 * and extra text columns. columns() takes the names from studyColumns, and rowLine and tableLines
 * build their cells in that same order, so names and cells match by position. Machine formats
 * print numbers through studyNumberText; the table uses each figure's catalogue decimals.
 */
#include "report/study_row_format.h"

#include <cstdio>

#include "engine/run_error.h"
#include "report/aligned_table.h"
#include "report/fixed_decimals.h"
#include "run/figure_catalogue.h"
#include "study/study_columns.h"

namespace linkwright {

namespace {

// The mean only exists with at least one sample, so it is dropped at count zero; the other three
// statistics are already optional.
std::vector<std::optional<double>> statisticCells(const SampleStatistics& statistics) {
  const bool any = statistics.count > 0;
  return {any ? std::optional(statistics.mean) : std::nullopt, statistics.standardDeviation,
          statistics.intervalLow, statistics.intervalHigh};
}

}  // namespace

std::string stoppedText(const StudyRow& row) {
  if (!row.stop) return "";
  // A stop without an error kind is some other failure, shown as plain "error".
  if (!row.stop->kind) return "error";
  return std::string(runErrorKindWords(*row.stop->kind));
}

StudyRowFormat::StudyRowFormat(StudyFormat format, const std::vector<StudyAxis>& axes,
                               std::vector<std::size_t> figures,
                               std::vector<std::string> extraColumns)
    : format_(format), figures_(chosenFigures(figures)), extraColumns_(std::move(extraColumns)) {
  // Only the names are copied, so the axes need not outlive this object.
  for (const StudyAxis& axis : axes) axisNames_.emplace_back(axis.setting->name);
}

std::vector<std::string> StudyRowFormat::columns() const {
  std::vector<std::string> keys;
  for (const std::size_t figure : figures_) keys.emplace_back(figureCatalogue()[figure].key);
  std::vector<std::string> names;
  for (StudyColumn& column : studyColumns(axisNames_, keys, extraColumns_))
    names.push_back(std::move(column.name));
  return names;
}

std::string StudyRowFormat::joined(const std::vector<std::string>& cells) const {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += format_ == StudyFormat::kCsv ? ',' : '\t';
    // CSV cells are quoted through csvCell; TSV cells go in as they are.
    line += format_ == StudyFormat::kCsv ? csvCell(cells[i]) : cells[i];
  }
  return line;
}

std::string StudyRowFormat::headerLine() const {
  const bool named = format_ == StudyFormat::kJsonl || format_ == StudyFormat::kTable;
  return named ? std::string() : joined(columns());
}

std::vector<std::string> StudyRowFormat::tableLines(
    const std::vector<StudyRow>& rows, const std::vector<std::vector<std::string>>& extras,
    bool header) const {
  std::vector<std::vector<std::string>> table;
  const std::vector<std::string> names = columns();
  if (header) table.push_back(names);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const StudyRow& row = rows[r];
    std::vector<std::string> cells{std::to_string(row.point)};
    cells.insert(cells.end(), row.values.begin(), row.values.end());
    cells.push_back(std::to_string(row.runs));
    cells.push_back(stoppedText(row));
    for (const std::size_t figure : figures_) {
      const int decimals = figureCatalogue()[figure].decimals;
      for (const std::optional<double>& value : statisticCells(row.statistics[figure]))
        cells.push_back(value ? fixedDecimalsText(*value, decimals) : "n/a");
    }
    if (r < extras.size()) cells.insert(cells.end(), extras[r].begin(), extras[r].end());
    // Pads a row short of extras with empty cells and cuts any cells beyond the named columns.
    cells.resize(names.size());
    table.push_back(std::move(cells));
  }
  // Numbers right-aligned, so their points line up; names and texts left.
  std::vector<bool> right(names.size(), true);
  // With two axes, for example, columns 1 and 2 (setting values) align left, 3 (runs) right and 4
  // (stopped) left; column 0 and the figure statistics stay right.
  for (std::size_t i = 1; i <= axisNames_.size() + 2; ++i) right[i] = i == axisNames_.size() + 1;
  // The extra text columns come last, so they align left as well.
  for (std::size_t i = names.size() - extraColumns_.size(); i < names.size(); ++i) right[i] = false;
  return alignedTableLines(table, right);
}

std::string StudyRowFormat::rowLine(const StudyRow& row,
                                    const std::vector<std::string>& extra) const {
  std::vector<std::string> cells{std::to_string(row.point)};
  cells.insert(cells.end(), row.values.begin(), row.values.end());
  cells.push_back(std::to_string(row.runs));
  cells.push_back(stoppedText(row));
  // Cells from the stopped one onward may become JSON null when empty text; setting values before
  // it are always quoted.
  const std::size_t stoppedColumn = cells.size() - 1;
  std::vector<bool> numeric(cells.size(), false);
  numeric[0] = true;
  // The runs cell, just before stopped, is a number and goes unquoted in JSON.
  numeric[cells.size() - 2] = true;
  for (const std::size_t figure : figures_) {
    for (const std::optional<double>& value : statisticCells(row.statistics[figure])) {
      // A missing statistic is an empty cell, which the joined formats leave empty and JSON writes
      // as null.
      cells.push_back(value ? studyNumberText(*value) : std::string());
      numeric.push_back(true);
    }
  }
  for (std::size_t i = 0; i < extraColumns_.size(); ++i) {
    cells.push_back(i < extra.size() ? extra[i] : std::string());
    numeric.push_back(false);
  }
  // Only JSON lines need the names; the other formats join the cells.
  if (format_ != StudyFormat::kJsonl) return joined(cells);
  const std::vector<std::string> names = columns();
  std::string line = "{";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ", ";
    line += jsonString(names[i]) + ": ";
    // The stopped and extra text cells are null when empty; a setting's
    // value is always its text.
    if (i >= stoppedColumn && !numeric[i] && cells[i].empty()) {
      line += "null";
    } else if (!numeric[i]) {
      line += jsonString(cells[i]);
    } else {
      line += cells[i].empty() ? "null" : cells[i];
    }
  }
  return line + '}';
}

}  // namespace linkwright
