#include "output/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace linkwright {

namespace {

constexpr int kSignificantDigits = 15;

// A finite, non-zero magnitude as its 15 significant decimal digits (no
// trailing zeros kept) and the power of ten of the first digit:
// 42.9 -> {"429", 1}, 0.00012 -> {"12", -4}.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

DecimalDigits decimalDigits(double magnitude) {
  // "d.ddddddddddddddde+XXX" at most; to_chars rounds correctly and never
  // looks at the C locale.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t e = text.find('e');

  DecimalDigits out;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') out.digits.push_back(text[i]);
  }
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  out.exponent);
  return out;
}

std::string nonFiniteText(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

// Magnitudes this far out are written with an exponent, as "1.5E+15" or
// "2E-06"; every delay, rate and score of a run lies well inside.
bool wantsExponent(int exponent) {
  return exponent >= 15 || exponent < -5;
}

void appendExponentForm(std::string& out, const DecimalDigits& d, char separator) {
  out.push_back(d.digits[0]);
  if (d.digits.size() > 1) {
    out.push_back(separator);
    out.append(d.digits, 1);
  }
  out.push_back('E');
  out.push_back(d.exponent < 0 ? '-' : '+');
  const int power = std::abs(d.exponent);
  if (power < 10) out.push_back('0');
  out += std::to_string(power);
}

void appendDecimalForm(std::string& out, const DecimalDigits& d, char separator) {
  const int wholeDigits = d.exponent + 1;
  const int digitCount = static_cast<int>(d.digits.size());
  if (wholeDigits <= 0) {
    out.push_back('0');
    out.push_back(separator);
    out.append(static_cast<std::size_t>(-wholeDigits), '0');
    out += d.digits;
    return;
  }
  if (wholeDigits >= digitCount) {
    out += d.digits;
    out.append(static_cast<std::size_t>(wholeDigits - digitCount), '0');
    return;
  }
  const auto split = static_cast<std::size_t>(wholeDigits);
  out.append(d.digits, 0, split);
  out.push_back(separator);
  out.append(d.digits, split);
}

}  // namespace

std::string plainNumberText(double value, char decimalSeparator) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  if (value == 0) return "0";
  std::string out;
  if (value < 0) out.push_back('-');
  const DecimalDigits d = decimalDigits(std::fabs(value));
  if (wantsExponent(d.exponent)) {
    appendExponentForm(out, d, decimalSeparator);
  } else {
    appendDecimalForm(out, d, decimalSeparator);
  }
  return out;
}

std::string numberText(double value, char decimalSeparator) {
  std::string out;
  out.push_back(value < 0 ? '-' : ' ');
  out += plainNumberText(std::fabs(value), decimalSeparator);
  out.push_back(' ');
  return out;
}

std::string patternText(double value, std::string_view pattern, char decimalSeparator) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  const std::size_t point = pattern.find('.');
  const int decimals =
      point == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - point - 1);

  // The value in units of the last decimal, as a digit string without leading
  // zeros: 1.235 under three decimals is "1235".
  std::string units;
  if (value != 0) {
    const DecimalDigits d = decimalDigits(std::fabs(value));
    const int keep = d.exponent + 1 + decimals;  // digits at or above the last decimal
    if (keep >= static_cast<int>(d.digits.size())) {
      units = d.digits;
      units.append(static_cast<std::size_t>(keep) - d.digits.size(), '0');
    } else if (keep >= 0) {
      // Halves away from zero: the first dropped digit alone decides.
      const auto kept = static_cast<std::size_t>(keep);
      units = d.digits.substr(0, kept);
      if (d.digits[kept] >= '5') {
        std::size_t i = units.size();
        while (i > 0 && units[i - 1] == '9') units[--i] = '0';
        if (i == 0) {
          units.insert(units.begin(), '1');
        } else {
          ++units[i - 1];
        }
      }
    }
  }
  while (units.size() > 1 && units.front() == '0') units.erase(units.begin());
  if (units == "0") units.clear();

  std::string out;
  if (value < 0 && !units.empty()) out.push_back('-');
  const auto fractionDigits = static_cast<std::size_t>(decimals);
  if (units.size() > fractionDigits) out.append(units, 0, units.size() - fractionDigits);
  if (point != std::string_view::npos) out.push_back(decimalSeparator);
  std::string fraction = units.size() >= fractionDigits
                             ? units.substr(units.size() - fractionDigits)
                             : std::string(fractionDigits - units.size(), '0') + units;
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  out += fraction;
  return out;
}

}  // namespace linkwright
