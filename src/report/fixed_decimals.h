#pragma once

#include <string>
#include <string_view>

namespace linkwright {

// `value` with `decimals` decimals and the given separator, never "-0.000":
// how tables for people show a statistic ("2.930", "0.000").
std::string fixedDecimalsText(double value, int decimals = 3, char decimalSeparator = '.');

// A figure for people in the panels: `value` as fixedDecimalsText gives it,
// "0" when it rounds to zero, and " ms" or " %" after it when that is
// `unit` (an R factor or a MOS takes none): "6.0 ms", "0 %", "4.21". The
// classic form and the machine formats keep their own texts.
std::string quantityText(double value, int decimals, std::string_view unit,
                         char decimalSeparator = '.');

}  // namespace linkwright
