#include "report/fixed_decimals.h"

#include <gtest/gtest.h>

namespace linkwright {
namespace {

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

}  // namespace
}  // namespace linkwright
