#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace linkwright {

// The plain text of a double rounded to 15 significant digits: "-" for a
// negative value, trailing zeros dropped, no separator for a whole number,
// "0" before the separator below 1 ("0.1", "42.9", "70"). Magnitudes of 1e15
// and more, or below 1e-5 (but not 0), far outside what a run produces, are
// written with an exponent instead: "1.5E+15", "2E-06". Infinities and NaN
// give "inf", "-inf" and "nan". Never reads the C locale.
std::string plainNumberText(double value, char decimalSeparator = '.');

// A number printed as an item into the log or onto a plot: " " or "-", the
// magnitude as plainNumberText writes it, then one space (" 100 ", "-872.5 ").
std::string numberText(double value, char decimalSeparator = '.');

// Room for the longest text numberText writes.
inline constexpr std::size_t kNumberTextCapacity = 48;

// The same written into `out`, which has room for kNumberTextCapacity chars,
// for writers of many lines; returns its length.
std::size_t writeNumberText(char* out, double value, char decimalSeparator = '.');

// The text of a non-negative value by a pattern of "#" and one "." such as
// "####.#" or "##.###": rounded to the pattern's decimals, halves away from
// zero; no digit for a whole part of 0, the separator always, fraction
// digits without trailing zeros ("12.", ".4", "1.235", "."). The rounding
// starts from the value's 15 significant digits, so 0.25 gives ".3" under
// "####.#". Large values are written in full, never with an exponent.
std::string patternText(double value, std::string_view pattern, char decimalSeparator = '.');

}  // namespace linkwright
