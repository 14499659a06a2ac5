#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace linkwright {

// A positive finite magnitude rounded to 15 significant decimal digits
// (trailing zeros dropped) and the power of ten of its first digit:
// 42.9 -> {"429", 1}, 0.00012 -> {"12", -4}.
struct DecimalDigits {
  static constexpr int kSignificantDigits = 15;

  std::array<char, kSignificantDigits> digits{};
  std::size_t count = 0;
  int exponent = 0;

  std::string_view view() const { return {digits.data(), count}; }
};

// Correctly rounded (ties to even, on the exact binary value). Magnitudes
// from 1e-5 to 1e15, where every run's numbers lie, take an integer path
// several times faster than general formatting; the rest take to_chars.
DecimalDigits decimalDigits(double magnitude);

// The same by to_chars alone: the reference the fast path must agree with.
DecimalDigits decimalDigitsByToChars(double magnitude);

}  // namespace linkwright
