/*
 * Formats doubles as text without the C locale. decimalDigits rounds a magnitude to 15 significant
 * digits, which are then laid out in plain decimal or with an exponent; patternText instead rounds
 * them again to a fixed number of decimals. ShortText writes into a caller's fixed buffer without
 * bounds checks, so each path relies on kNumberTextCapacity covering its longest output.
 */
#include "output/number_text.h"

#include "output/decimal_digits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace linkwright {

namespace {

// Writes a number text into a caller's buffer of kNumberTextCapacity chars:
// enough for 15 digits, 5 leading zeros or an exponent, a sign, a separator
// and the item's spaces.
class ShortText {
 public:
  explicit ShortText(char* buffer) : begin_(buffer), end_(buffer) {}

  void push(char c) { *end_++ = c; }
  void push(std::string_view text) {
    std::memcpy(end_, text.data(), text.size());
    end_ += text.size();
  }
  void fill(std::size_t count, char c) {
    std::memset(end_, c, count);
    end_ += count;
  }
  std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }

 private:
  char* begin_;
  char* end_;
};

std::string_view nonFiniteText(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

// Magnitudes this far out are written with an exponent, as "1.5E+15" or
// "2E-06"; every delay, rate and score of a run lies well inside.
bool wantsExponent(int exponent) {
  // This is decided on the rounded exponent, so 999999999999999.9, which rounds up to 1e15,
  // already takes the exponent form.
  return exponent >= 15 || exponent < -5;
}

void appendExponentForm(ShortText& out, const DecimalDigits& d, char separator) {
  out.push(d.digits[0]);
  if (d.count > 1) {
    out.push(separator);
    out.push(d.view().substr(1));
  }
  out.push('E');
  out.push(d.exponent < 0 ? '-' : '+');
  const int power = std::abs(d.exponent);
  // The power has at least two digits, so exponent -6 gives "E-06".
  if (power < 10) out.push('0');
  std::array<char, 4> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), power).ptr;
  out.push(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

void appendDecimalForm(ShortText& out, const DecimalDigits& d, char separator) {
  // {"12", -4} gives "0.00012", {"7", 1} gives "70", and {"429", 1} splits after two digits into
  // "42.9".
  const int wholeDigits = d.exponent + 1;
  const auto digitCount = static_cast<int>(d.count);
  if (wholeDigits <= 0) {
    out.push('0');
    out.push(separator);
    out.fill(static_cast<std::size_t>(-wholeDigits), '0');
    out.push(d.view());
    return;
  }
  if (wholeDigits >= digitCount) {
    out.push(d.view());
    out.fill(static_cast<std::size_t>(wholeDigits - digitCount), '0');
    return;
  }
  const auto split = static_cast<std::size_t>(wholeDigits);
  out.push(d.view().substr(0, split));
  out.push(separator);
  out.push(d.view().substr(split));
}

// The magnitude of a value as plainNumberText writes it.
void appendMagnitude(ShortText& out, double magnitude, char separator) {
  // NaN from writeNumberText arrives here and comes out as " nan ".
  if (!std::isfinite(magnitude)) {
    out.push(nonFiniteText(magnitude));
  } else if (magnitude == 0) {
    out.push('0');
  } else {
    const DecimalDigits d = decimalDigits(magnitude);
    if (wantsExponent(d.exponent)) {
      appendExponentForm(out, d, separator);
    } else {
      appendDecimalForm(out, d, separator);
    }
  }
}

}  // namespace

std::string plainNumberText(double value, char decimalSeparator) {
  // NaN is returned bare, never with a sign; -0 fails value < 0 and comes out as "0".
  if (std::isnan(value)) return std::string(nonFiniteText(value));
  std::array<char, kNumberTextCapacity> buffer;
  ShortText out(buffer.data());
  if (value < 0) out.push('-');
  appendMagnitude(out, std::fabs(value), decimalSeparator);
  return {buffer.data(), out.size()};
}

std::size_t writeNumberText(char* out, double value, char decimalSeparator) {
  ShortText text(out);
  // The leading char holds the sign's place, so positive and negative items line up; -0 gets the
  // space.
  text.push(value < 0 ? '-' : ' ');
  appendMagnitude(text, std::fabs(value), decimalSeparator);
  text.push(' ');
  return text.size();
}

std::string numberText(double value, char decimalSeparator) {
  std::array<char, kNumberTextCapacity> buffer;
  return {buffer.data(), writeNumberText(buffer.data(), value, decimalSeparator)};
}

std::string patternText(double value, std::string_view pattern, char decimalSeparator) {
  if (!std::isfinite(value)) return std::string(nonFiniteText(value));
  const std::size_t point = pattern.find('.');
  const int decimals =
      point == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - point - 1);

  // The value in units of the last decimal, as a digit string without leading
  // zeros: 1.235 under three decimals is "1235".
  std::string units;
  if (value != 0) {
    const DecimalDigits d = decimalDigits(std::fabs(value));
    // 0.25 under one decimal is {"25", -1}: keep is 1, units is "2", and the dropped '5' rounds it
    // to "3". When keep is below zero, no digit survives and units stays empty, as for 0.009 under
    // one decimal.
    const int keep = d.exponent + 1 + decimals;  // digits at or above the last decimal
    if (keep >= static_cast<int>(d.count)) {
      units = d.view();
      units.append(static_cast<std::size_t>(keep) - d.count, '0');
    } else if (keep >= 0) {
      // Halves away from zero: the first dropped digit alone decides.
      const auto kept = static_cast<std::size_t>(keep);
      units = d.view().substr(0, kept);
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
  // A result of zero has no digits, so the whole part is left empty.
  if (units == "0") units.clear();

  std::string out;
  // A sign is written only when a nonzero digit survives, so -0.01 under "#.#" gives "." rather
  // than "-.".
  if (value < 0 && !units.empty()) out.push_back('-');
  const auto fractionDigits = static_cast<std::size_t>(decimals);
  if (units.size() > fractionDigits) out.append(units, 0, units.size() - fractionDigits);
  if (point != std::string_view::npos) out.push_back(decimalSeparator);
  // Short units are padded on the left: 0.004 under "##.###" gives units "4", fraction "004" and
  // the text ".004".
  std::string fraction = units.size() >= fractionDigits
                             ? units.substr(units.size() - fractionDigits)
                             : std::string(fractionDigits - units.size(), '0') + units;
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // Trailing zeros have been dropped by now, so 12 under "####.#" gives units "120" and the text
  // "12.".
  out += fraction;
  return out;
}

}  // namespace linkwright
