#pragma once

#include <string>
#include <string_view>

namespace linkwright::fuzz {

// Reads a text with both number rules. Returns the first broken property,
// or "" when all hold: the strict rule's number is finite and, whenever the
// strict rule accepts a text with a point, the leading rule gives the same
// number.
std::string checkNumberRules(std::string_view text);

}  // namespace linkwright::fuzz
