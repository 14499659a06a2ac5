#include "report/comparison_table.h"

#include <algorithm>
#include <charconv>

#include "report/fixed_decimals.h"
#include "report/study_row_format.h"
#include "run/figure_catalogue.h"
#include "run/study_axis.h"

namespace linkwright {

std::vector<std::string> comparisonLines(const std::vector<FigureComparison>& comparisons,
                                         const std::vector<std::string>& values,
                                         ComparisonLayout layout) {
  const std::vector<std::string> columns{
      "figure",   "unit",      "value",        "against",        "pairs", "mean_difference",
      "ci95_low", "ci95_high", "value_better", "against_better", "ties",  "correlation"};
  const auto number = [](const std::optional<double>& value) {
    return value ? studyNumberText(*value) : std::string();
  };
  std::vector<std::vector<std::string>> table;
  for (const FigureComparison& c : comparisons) {
    const FigureInfo& figure = figureCatalogue()[c.figure];
    const bool any = c.difference.count > 0;
    table.push_back({std::string(figure.key), std::string(figure.unit), values[c.value], values[0],
                     std::to_string(c.difference.count),
                     number(any ? std::optional(c.difference.mean) : std::nullopt),
                     number(c.difference.intervalLow), number(c.difference.intervalHigh),
                     std::to_string(c.valueBetter), std::to_string(c.firstBetter),
                     std::to_string(c.ties), number(c.correlation)});
  }
  std::vector<std::string> lines;
  if (layout == ComparisonLayout::kJsonl) {
    for (const auto& cells : table) {
      std::string line = "{";
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += ", ";
        line += jsonString(columns[i]) + ": ";
        const bool text = i < 4;
        line += text ? jsonString(cells[i]) : (cells[i].empty() ? "null" : cells[i]);
      }
      lines.push_back(line + '}');
    }
    return lines;
  }
  if (layout == ComparisonLayout::kCsv) {
    const auto joined = [](const std::vector<std::string>& cells) {
      std::string line;
      for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + csvCell(cells[i]);
      return line;
    };
    lines.push_back(joined(columns));
    for (const auto& cells : table) lines.push_back(joined(cells));
    return lines;
  }
  // Readable: short numbers, columns padded to their widest cell.
  const auto rounded = [](const std::string& cell) {
    if (cell.empty()) return std::string("n/a");
    double value = 0;
    std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return fixedDecimalsText(value);
  };
  std::vector<std::vector<std::string>> shown{columns};
  for (auto cells : table) {
    for (std::size_t i = 5; i <= 7; ++i) cells[i] = rounded(cells[i]);
    cells[11] = rounded(cells[11]);
    shown.push_back(cells);
  }
  std::vector<std::size_t> widths(columns.size(), 0);
  for (const auto& cells : shown) {
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], cells[i].size());
  }
  for (const auto& cells : shown) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      std::string cell = cells[i];
      const bool right = i >= 4;
      const std::string pad(widths[i] - cell.size(), ' ');
      line += (i ? "  " : "") + (right ? pad + cell : cell + (i + 1 < cells.size() ? pad : ""));
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace linkwright
