#pragma once

#include <string_view>

namespace linkwright {

// The outcome of reading a number from a setting's text.
struct ParsedNumber {
  enum class Status { kOk, kNotANumber, kOutOfRange };
  Status status = Status::kNotANumber;
  double value = 0.0;  // the number when status is kOk, else 0
};

// The number that the whole text represents: blanks around it, an optional
// sign, digits with at most one decimal separator (a point, or
// `decimalSeparator` when that is another character) and an optional
// exponent. Anything else is kNotANumber; a number beyond the range of a
// double is kOutOfRange (one too small for it reads as 0).
ParsedNumber parseStrictNumber(std::string_view text, char decimalSeparator = '.');

// The number at the start of the text (blanks skipped, decimal point only);
// 0 when the text does not begin with a number. Only a number beyond the
// range of a double gives kOutOfRange; every other text gives kOk.
ParsedNumber parseLeadingNumber(std::string_view text);

}  // namespace linkwright
