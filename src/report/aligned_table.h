#pragma once

#include <string>
#include <vector>

namespace linkwright {

// Rows of cells as lines for people: each column padded to its widest cell,
// columns two blanks apart, a right-aligned column padded on its left; the
// last column is never padded on its right, so no line ends in blanks.
std::vector<std::string> alignedTableLines(const std::vector<std::vector<std::string>>& rows,
                                           const std::vector<bool>& rightAligned);

}  // namespace linkwright
