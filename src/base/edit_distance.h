#pragma once

#include <cstddef>
#include <string_view>

namespace linkwright {

// The edit distance between two texts, letters compared without case.
std::size_t foldedEditDistance(std::string_view a, std::string_view b);

}  // namespace linkwright
