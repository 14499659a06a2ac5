/*
 * Checks the three text forms of a number. plainNumberText writes at most 15 significant digits,
 * with no trailing zeros, in decimal or E form. numberText adds a space before non-negative values
 * and one after every value. patternText rounds to the decimals of a "#" pattern. Each takes the
 * decimal separator from the caller, and inf and nan get fixed texts.
 */
#include "output/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

namespace linkwright {
namespace {

// A value, the separator to use and both expected texts.
struct PlainCase {
  double value;
  char separator;
  std::string_view plain;
  std::string_view item;  // numberText
};

// Decimal form holds from 0.00001 up to fifteen whole digits. 1e15 and 2e-6 switch to E form with
// a sign and at least two exponent digits. -0.0 loses its sign. Negative values get no leading
// space, so "-872.5 " is one character shorter on the left than " 42.9 " would be with a sign.
TEST(NumberTextTest, PlainAndItemForms) {
  const PlainCase cases[] = {
      {42.9, '.', "42.9", " 42.9 "},
      {0.1, '.', "0.1", " 0.1 "},
      {70, '.', "70", " 70 "},
      {0, '.', "0", " 0 "},
      {-0.0, '.', "0", " 0 "},
      {100, '.', "100", " 100 "},
      {-872.5, '.', "-872.5", "-872.5 "},
      {-0.25, '.', "-0.25", "-0.25 "},
      // Rounding to 15 significant digits hides the binary tail.
      {0.1 + 0.2, '.', "0.3", " 0.3 "},
      {1.0 / 3, '.', "0.333333333333333", " 0.333333333333333 "},
      {2000.0 / 3, '.', "666.666666666667", " 666.666666666667 "},
      {161.0341526269911, '.', "161.034152626991", " 161.034152626991 "},
      {123456789012345, '.', "123456789012345", " 123456789012345 "},
      {0.00001, '.', "0.00001", " 0.00001 "},
      {0.000123, '.', "0.000123", " 0.000123 "},
      // Far outside a run's values: exponent form.
      {1e15, '.', "1E+15", " 1E+15 "},
      {-1.5e15, '.', "-1.5E+15", "-1.5E+15 "},
      {2e-6, '.', "2E-06", " 2E-06 "},
      {1e300, '.', "1E+300", " 1E+300 "},
      // The separator is the caller's, whatever the C locale says.
      {42.9, ',', "42,9", " 42,9 "},
      {-865.1125221649, ',', "-865,1125221649", "-865,1125221649 "},
      {70, ',', "70", " 70 "},
      {1.5e15, ',', "1,5E+15", " 1,5E+15 "},
  };
  for (const PlainCase& c : cases) {
    // Names the value and the separator in any failure.
    SCOPED_TRACE(testing::Message() << "value " << c.value << " separator " << c.separator);
    EXPECT_EQ(plainNumberText(c.value, c.separator), c.plain);
    EXPECT_EQ(numberText(c.value, c.separator), c.item);
  }
}

// inf, -inf and nan are written as lower-case words. numberText still adds the trailing space, and
// patternText ignores the pattern for them.
TEST(NumberTextTest, NonFiniteValuesHaveAText) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(plainNumberText(inf), "inf");
  EXPECT_EQ(plainNumberText(-inf), "-inf");
  EXPECT_EQ(plainNumberText(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(numberText(-inf), "-inf ");
  EXPECT_EQ(patternText(inf, "####.#"), "inf");
}

// A value, a "#" pattern, the separator and the expected text.
struct PatternCase {
  double value;
  std::string_view pattern;
  char separator;
  std::string_view text;
};

// The number of "#" after the point sets the decimals; the whole part is written in full however
// many "#" stand before it, as 12345.6 and 1e20 show. A zero whole part is left out (".4").
// Trailing zeros are dropped, so 2.3 under "##.###" stays "2.3", and a value with no decimals left
// keeps the bare separator, as "12." and "." show.
TEST(NumberTextTest, PatternTexts) {
  const PatternCase cases[] = {
      {1.517578125, "####.#", '.', "1.5"},
      {12, "####.#", '.', "12."},
      {0.36, "####.#", '.', ".4"},
      {0, "####.#", '.', "."},
      {0.04, "####.#", '.', "."},
      {12345.6, "####.#", '.', "12345.6"},
      {2.3, "##.###", '.', "2.3"},
      {1.23456, "##.###", '.', "1.235"},
      {0.25, "##.###", '.', ".25"},
      {2, "##.###", '.', "2."},
      {100, "##.###", '.', "100."},
      {0, "##.###", '.', "."},
      {0.0004, "##.###", '.', "."},
      // Halves round away from zero, decided on the 15-digit decimal form:
      // the doubles nearest 0.25, 0.15 and 1.0005 lie on either side of the
      // half, and all three round up.
      {0.25, "####.#", '.', ".3"},
      {0.15, "####.#", '.', ".2"},
      {1.0005, "##.###", '.', "1.001"},
      {0.05, "####.#", '.', ".1"},
      {0.0005, "##.###", '.', ".001"},
      {0.049999, "####.#", '.', "."},
      // Carries run into the whole part.
      {9.96, "####.#", '.', "10."},
      {99.9996, "##.###", '.', "100."},
      {0.96, "####.#", '.', "1."},
      {1234567.25, "####.#", '.', "1234567.3"},
      {1e20, "####.#", '.', "100000000000000000000."},
      {1.5, "####.#", ',', "1,5"},
      {12, "##.###", ',', "12,"},
      {0, "##.###", ',', ","},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " pattern " << c.pattern);
    // The separator is passed to patternText in every case.
    EXPECT_EQ(patternText(c.value, c.pattern, c.separator), c.text);
  }
}

}  // namespace
}  // namespace linkwright
