/*
 * Formats a double with a fixed count of decimals and a chosen separator, and builds the panels'
 * unit-suffixed quantity text on top of it.
 */
#include "report/fixed_decimals.h"

#include <cstdio>

namespace linkwright {

std::string fixedDecimalsText(double value, int decimals, char decimalSeparator) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text(buffer);
  // A negative number that rounds to zero is shown as zero.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  for (char& c : text) {
    if (c == '.') c = decimalSeparator;
  }
  return text;
}

std::string quantityText(double value, int decimals, std::string_view unit, char decimalSeparator) {
  std::string text = fixedDecimalsText(value, decimals, decimalSeparator);
  // Runs after the separator swap, so it tests for that separator. For example, "0,00" with ','
  // becomes "0".
  if (text.find_first_not_of(std::string("0") + decimalSeparator) == std::string::npos) text = "0";
  if (unit == "ms" || unit == "%") text += " " + std::string(unit);
  return text;
}

}  // namespace linkwright
