#pragma once

#include <string>
#include <string_view>

namespace linkwright::fuzz {

// Reads a text as --sweep, --find and --until read theirs. Returns the first
// broken property, or "" when all hold: each parser either refuses the text
// with a StudyInputError or gives a usable result (an axis of 1 to 100000
// values, each one --set takes; an ordered finite search range; a condition
// on a known figure with a finite threshold).
std::string checkStudyInputs(std::string_view text);

}  // namespace linkwright::fuzz
