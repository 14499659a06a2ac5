/*
 * Lays out rows of text cells as aligned lines in two passes: the first finds each column's widest
 * cell across all rows, and the second pads each cell to that width.
 */
#include "report/aligned_table.h"

#include <algorithm>

namespace linkwright {

std::vector<std::string> alignedTableLines(const std::vector<std::vector<std::string>>& rows,
                                           const std::vector<bool>& rightAligned) {
  std::vector<std::size_t> widths;
  for (const auto& cells : rows) {
    widths.resize(std::max(widths.size(), cells.size()), 0);
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], cells[i].size());
  }
  std::vector<std::string> lines;
  for (const auto& cells : rows) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::string& cell = cells[i];
      // Columns beyond the end of rightAligned are left-aligned.
      const bool right = i < rightAligned.size() && rightAligned[i];
      const std::string pad(widths[i] - cell.size(), ' ');
      // Rows may be shorter than others; a row ends at its own last cell, which gets no trailing
      // pad when it is left-aligned.
      line += (i ? "  " : "") + (right ? pad + cell : cell + (i + 1 < cells.size() ? pad : ""));
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace linkwright
