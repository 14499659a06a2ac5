/*
 * Checks the text forms of numbers: fixedDecimalsText rounds to a set number of decimals with a
 * chosen separator, and quantityText puts a unit after that text.
 */
#include "report/fixed_decimals.h"

#include <gtest/gtest.h>

namespace linkwright {
namespace {

// A value that rounds to zero loses its sign, so -0.0004 at three decimals gives 0.000 while
// -0.0006 gives -0.001; the exact tie -7.25 at one decimal expects -7,2.
TEST(FixedDecimalsText, RoundsAndNeverShowsMinusZero) {
  struct Case {
    double value;
    int decimals;
    char separator;
    const char* text;
  };
  const Case cases[] = {
      {2.93012, 3, '.', "2.930"}, {-0.0004, 3, '.', "0.000"}, {-0.0006, 3, '.', "-0.001"},
      {-0.04, 1, '.', "0.0"},     {-0.0, 3, '.', "0.000"},    {1234.5678, 2, ',', "1234,57"},
      {93, 0, '.', "93"},         {-7.25, 1, ',', "-7,2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fixedDecimalsText(c.value, c.decimals, c.separator), c.text);
  }
}

TEST(QuantityText, GivesTheUnitsPeopleRead) {
  struct Case {
    double value;
    int decimals;
    const char* unit;
    char separator;
    const char* text;
  };
  // Anything that rounds to zero shows as a bare 0, as 0.0004 at three decimals does; MOS and R
  // print no unit, and an empty unit adds no blank.
  const Case cases[] = {
      {0.0, 3, "%", '.', "0 %"},       {0.0004, 3, "%", '.', "0 %"},
      {-0.0004, 3, "%", '.', "0 %"},   {0.049, 3, "%", ',', "0,049 %"},
      {6.0, 1, "ms", '.', "6.0 ms"},   {41100, 0, "ms", '.', "41100 ms"},
      {4.2134, 2, "MOS", '.', "4.21"}, {93.4, 0, "R", '.', "93"},
      {2.94, 1, "", '.', "2.9"},       {-3.25, 2, "ms", ',', "-3,25 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(quantityText(c.value, c.decimals, c.unit, c.separator), c.text);
  }
}

}  // namespace
}  // namespace linkwright
