#pragma once

#include <string>

namespace linkwright {

// A CSV cell, quoted when it holds a comma, a quote or a line break.
std::string csvCell(const std::string& text);

// A JSON string literal.
std::string jsonString(const std::string& text);

}  // namespace linkwright
