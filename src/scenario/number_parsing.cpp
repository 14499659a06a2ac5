#include "scenario/number_parsing.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>

namespace linkwright {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The extent of a number read from the front of a text, and what the
// conversion needs to know about it.
struct NumberScan {
  std::size_t begin = 0;  // first character of the number (its sign, if any)
  std::size_t end = 0;    // one past its last character
  std::size_t separatorAt = std::string::npos;
  bool hasDigits = false;
};

// Reads an optional sign, digits with at most one separator (a point, or
// `otherSeparator`) and an optional exponent from `from`. An exponent marker
// not followed by digits is not part of the number.
NumberScan scanNumber(std::string_view text, std::size_t from, char otherSeparator) {
  NumberScan scan;
  scan.begin = from;
  std::size_t at = from;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (isDigit(c)) {
      scan.hasDigits = true;
    } else if ((c == '.' || c == otherSeparator) && scan.separatorAt == std::string::npos) {
      scan.separatorAt = at;
    } else {
      break;
    }
  }
  if (!scan.hasDigits) {
    scan.end = from;
    return scan;
  }
  scan.end = at;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponentAt = at + 1;
    if (exponentAt < text.size() && (text[exponentAt] == '+' || text[exponentAt] == '-')) {
      ++exponentAt;
    }
    if (exponentAt < text.size() && isDigit(text[exponentAt])) {
      while (exponentAt < text.size() && isDigit(text[exponentAt])) ++exponentAt;
      scan.end = exponentAt;
    }
  }
  return scan;
}

// Whether a number that std::from_chars found out of range is too large
// (rather than too small) for a double: true when its first significant digit
// stands before the decimal point once the exponent is applied.
bool isTooLarge(std::string_view number) {
  long wholeDigits = 0;
  long leadingZeros = 0;
  bool seenPoint = false;
  bool seenSignificant = false;
  std::size_t at = number.empty() || number[0] != '-' ? 0 : 1;
  for (; at < number.size() && number[at] != 'e' && number[at] != 'E'; ++at) {
    const char c = number[at];
    if (c == '.') {
      seenPoint = true;
      continue;
    }
    if (!seenPoint) ++wholeDigits;
    if (c != '0') seenSignificant = true;
    if (!seenSignificant) ++leadingZeros;
  }
  if (!seenSignificant) return false;
  long exponent = 0;
  if (at < number.size()) {
    ++at;
    bool negative = false;
    if (at < number.size() && (number[at] == '+' || number[at] == '-')) {
      negative = number[at] == '-';
      ++at;
    }
    for (; at < number.size(); ++at) {
      // Saturates: only the sign of the final sum matters.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[at] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return wholeDigits - leadingZeros + exponent > 0;
}

// Converts the scanned number, its separator made a point and a leading "+"
// dropped, without the global C locale.
ParsedNumber convert(std::string_view text, const NumberScan& scan) {
  std::string number;
  number.reserve(scan.end - scan.begin);
  for (std::size_t at = scan.begin; at < scan.end; ++at) {
    if (at == scan.begin && text[at] == '+') continue;
    number.push_back(at == scan.separatorAt ? '.' : text[at]);
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    if (isTooLarge(number)) return {ParsedNumber::Status::kOutOfRange, 0.0};
    return {ParsedNumber::Status::kOk, 0.0};
  }
  if (error != std::errc() || end != number.data() + number.size()) {
    return {ParsedNumber::Status::kNotANumber, 0.0};
  }
  return {ParsedNumber::Status::kOk, value};
}

}  // namespace

ParsedNumber parseStrictNumber(std::string_view text, char decimalSeparator) {
  std::size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  const NumberScan scan = scanNumber(text, at, decimalSeparator);
  if (!scan.hasDigits) return {ParsedNumber::Status::kNotANumber, 0.0};
  std::size_t rest = scan.end;
  while (rest < text.size() && isBlank(text[rest])) ++rest;
  if (rest != text.size()) return {ParsedNumber::Status::kNotANumber, 0.0};
  return convert(text, scan);
}

ParsedNumber parseLeadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  const NumberScan scan = scanNumber(text, at, '.');
  if (!scan.hasDigits) return {ParsedNumber::Status::kOk, 0.0};
  return convert(text, scan);
}

}  // namespace linkwright
