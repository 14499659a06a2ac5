#pragma once

#include <string>

namespace linkwright {

// `value` with `decimals` decimals and the given separator, never "-0.000":
// how tables for people show a statistic ("2.930", "0.000").
std::string fixedDecimalsText(double value, int decimals = 3, char decimalSeparator = '.');

}  // namespace linkwright
