/*
 * Builds paired comparisons of study rows and renders them as JSON lines, CSV or a padded table
 * for reading. comparisonPoint keeps the paired comparisons and each row's statistics, with the
 * first row's as side 0, the value compared against. comparisonLines first collects one row of
 * cells per point, chosen figure and compared value, along with that figure's catalogue decimals.
 * One of three layout branches then formats the same cells. Each number cell carries both its
 * exact text for programs and its number, which the readable layouts round.
 */
#include "report/comparison_table.h"

#include <algorithm>

#include "report/aligned_table.h"
#include "report/fixed_decimals.h"
#include "report/study_row_format.h"
#include "run/figure_catalogue.h"

namespace linkwright {

namespace {

// A cell as programs read it, and the number behind it for people; a number
// in the figure's units takes the figure's decimals.
struct Cell {
  // Exact text for CSV and JSON; empty when there is no number.
  std::string text;
  // Only number cells fill this; no value makes the readable layouts show "n/a".
  std::optional<double> number;
  // Tells the readable layouts to round this cell instead of copying its text.
  bool isNumber = false;
  // False only for the correlation, which is unitless, so kPeople shows it with three decimals
  // rather than the figure's own.
  bool inFigureUnits = true;
};

// Text and count cells are not number cells, so every layout prints their text as it is.
Cell textCell(std::string text) {
  return Cell{std::move(text), std::nullopt, false, false};
}

Cell countCell(std::size_t count) {
  return Cell{std::to_string(count), std::nullopt, false, false};
}

// No value gives empty text, which JSON writes as null, CSV as an empty cell and the readable
// layouts as "n/a".
Cell numberCell(const std::optional<double>& value, bool inFigureUnits = true) {
  return Cell{value ? studyNumberText(*value) : std::string(), value, true, inFigureUnits};
}

// A statistic with no samples has no mean, whatever its mean field holds.
std::optional<double> meanOf(const SampleStatistics& statistics) {
  return statistics.count > 0 ? std::optional(statistics.mean) : std::nullopt;
}

}  // namespace

ComparisonPoint comparisonPoint(std::vector<std::string> sweptValues,
                                const std::vector<StudyRow>& rows) {
  // sides follows the row order, so sides[0] is the first row's statistics, the "against" side of
  // every comparison.
  ComparisonPoint point{std::move(sweptValues), comparePaired(rows), {}};
  for (const StudyRow& row : rows) point.sides.push_back(row.statistics);
  return point;
}

std::vector<std::string> comparisonLines(const std::vector<ComparisonPoint>& points,
                                         const std::vector<StudyAxis>& sweptAxes,
                                         const std::vector<std::string>& values,
                                         ComparisonLayout layout,
                                         const std::vector<std::size_t>& figures) {
  std::vector<std::string> columns;
  for (const StudyAxis& axis : sweptAxes) columns.emplace_back(axis.setting->name);
  // lead is the number of swept-setting columns; the four columns after them (figure, unit, value,
  // against) are the last text columns.
  const std::size_t lead = columns.size();
  for (const char* name :
       {"figure", "unit", "value", "against", "pairs", "mean_difference", "ci95_low", "ci95_high",
        "value_better", "against_better", "ties", "correlation", "value_mean", "value_ci95_low",
        "value_ci95_high", "against_mean", "against_ci95_low", "against_ci95_high"}) {
    columns.emplace_back(name);
  }
  // Rows by point, then by figure in the order asked, then by value.
  std::vector<std::vector<Cell>> table;
  std::vector<int> decimals;
  for (const ComparisonPoint& point : points) {
    // Each chosen figure scans all of the point's comparisons, so rows follow the asked figure
    // order, and within a figure the order of point.comparisons.
    for (const std::size_t f : chosenFigures(figures)) {
      for (const FigureComparison& c : point.comparisons) {
        if (c.figure != f) continue;
        const FigureInfo& figure = figureCatalogue()[c.figure];
        std::vector<Cell> cells;
        for (const std::string& value : point.sweptValues) cells.push_back(textCell(value));
        // c.value indexes both sides and values; index 0 is always the value compared against.
        const SampleStatistics& ours = point.sides[c.value][c.figure];
        const SampleStatistics& theirs = point.sides[0][c.figure];
        for (Cell cell :
             {textCell(std::string(figure.key)), textCell(std::string(figure.unit)),
              textCell(values[c.value]), textCell(values[0]), countCell(c.difference.count),
              numberCell(meanOf(c.difference)), numberCell(c.difference.intervalLow),
              numberCell(c.difference.intervalHigh), countCell(c.valueBetter),
              countCell(c.firstBetter), countCell(c.ties), numberCell(c.correlation, false),
              numberCell(meanOf(ours)), numberCell(ours.intervalLow), numberCell(ours.intervalHigh),
              numberCell(meanOf(theirs)), numberCell(theirs.intervalLow),
              numberCell(theirs.intervalHigh)}) {
          cells.push_back(std::move(cell));
        }
        table.push_back(std::move(cells));
        // Kept parallel to table so that row r can find its figure's decimals when kPeople formats
        // it.
        decimals.push_back(figure.decimals);
      }
    }
  }
  std::vector<std::string> lines;
  if (layout == ComparisonLayout::kJsonl) {
    for (const auto& cells : table) {
      std::string line = "{";
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += ", ";
        line += jsonString(columns[i]) + ": ";
        // Cells before lead + 4 are quoted strings. Later cells are bare numbers, or null when
        // empty. With one swept axis, lead is 1, so cells 0 to 4 are quoted and "pairs" onward are
        // bare.
        const bool text = i < lead + 4;
        line += text ? jsonString(cells[i].text) : (cells[i].text.empty() ? "null" : cells[i].text);
      }
      lines.push_back(line + '}');
    }
    return lines;
  }
  if (layout == ComparisonLayout::kCsv) {
    // The same joiner writes the header from plain names and each row from its cells, quoting each
    // through csvCell.
    const auto joined = [](const auto& cells, const auto& textOf) {
      std::string line;
      for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i ? "," : "") + csvCell(textOf(cells[i]));
      return line;
    };
    lines.push_back(joined(columns, [](const std::string& name) { return name; }));
    for (const auto& cells : table)
      lines.push_back(joined(cells, [](const Cell& cell) { return cell.text; }));
    return lines;
  }
  // Readable: short numbers, columns padded to their widest cell.
  std::vector<std::vector<std::string>> shown{columns};
  for (std::size_t r = 0; r < table.size(); ++r) {
    std::vector<std::string> cells;
    for (const Cell& cell : table[r]) {
      if (!cell.isNumber) {
        cells.push_back(cell.text);
      } else if (!cell.number) {
        cells.emplace_back("n/a");
      } else {
        // kPeople rounds cells in figure units to the catalogue decimals; kTable, and the
        // correlation in every layout, get three decimals.
        const bool own = layout == ComparisonLayout::kPeople && cell.inFigureUnits;
        cells.push_back(fixedDecimalsText(*cell.number, own ? decimals[r] : 3));
      }
    }
    shown.push_back(std::move(cells));
  }
  std::vector<bool> right(columns.size(), false);
  // Number columns are right-aligned; the swept values and the four text columns are left-aligned.
  for (std::size_t i = lead + 4; i < columns.size(); ++i) right[i] = true;
  return alignedTableLines(shown, right);
}

}  // namespace linkwright
