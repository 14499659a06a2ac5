/*
 * Checks two number readers. The strict reader takes a whole text with only blanks around it,
 * accepting signs, leading zeros, exponents and a chosen decimal separator besides the point, and
 * reports not a number or out of range. The leading reader takes the number at the start of a
 * text, ignores what follows, and gives 0 with an OK status when no number is there; only overflow
 * is an error. Each case compares both the status and the value.
 */
#include "scenario/number_parsing.h"

#include <gtest/gtest.h>

#include <string>

namespace linkwright {
namespace {

using Status = ParsedNumber::Status;

struct NumberCase {
  std::string text;
  Status status;
  double value;
};

// Gives each status a name, so a failed comparison prints a readable word; "?" covers a value
// outside the three enumerators.
std::string show(Status status) {
  switch (status) {
    case Status::kOk:
      return "ok";
    case Status::kNotANumber:
      return "not a number";
    case Status::kOutOfRange:
      return "out of range";
  }
  return "?";
}

void expectParsed(const ParsedNumber& parsed, const NumberCase& c) {
  EXPECT_EQ(show(parsed.status), show(c.status));
  // Compared exactly: every refused case expects the value 0.
  EXPECT_EQ(parsed.value, c.value);
}

TEST(ParseStrictNumber, AcceptsOnlyAWholeNumberWithBlanksAround) {
  // A value too small for a double, such as 1e-400, becomes 0 and is accepted, but one too large,
  // such as 1e309, is out of range; the range is judged on the whole value, so 0.000001e315 is out
  // of range while 0e99999 is 0. Hex, nan, inf, a lone sign or point, and an exponent without
  // digits are not numbers.
  const NumberCase cases[] = {
      {"0", Status::kOk, 0},
      {"50", Status::kOk, 50},
      {"  12.5\t", Status::kOk, 12.5},
      {"-3", Status::kOk, -3},
      {"+4", Status::kOk, 4},
      {".5", Status::kOk, 0.5},
      {"5.", Status::kOk, 5},
      {"1e3", Status::kOk, 1000},
      {"2.5E-1", Status::kOk, 0.25},
      {"-1e+2", Status::kOk, -100},
      {"007", Status::kOk, 7},
      {"1e300", Status::kOk, 1e300},
      {"-1e300", Status::kOk, -1e300},
      {"1e-400", Status::kOk, 0},
      {"1e309", Status::kOutOfRange, 0},
      {"-1e309", Status::kOutOfRange, 0},
      {"0.000001e315", Status::kOutOfRange, 0},
      {"1e99999999999999999999", Status::kOutOfRange, 0},
      {"1e-99999999999999999999", Status::kOk, 0},
      {"0e99999", Status::kOk, 0},
      {"", Status::kNotANumber, 0},
      {"   ", Status::kNotANumber, 0},
      {"12abc", Status::kNotANumber, 0},
      {"50ms", Status::kNotANumber, 0},
      {"10%", Status::kNotANumber, 0},
      {"1.2.3", Status::kNotANumber, 0},
      {"1 2", Status::kNotANumber, 0},
      {"- 1", Status::kNotANumber, 0},
      {"1e", Status::kNotANumber, 0},
      {"1e+", Status::kNotANumber, 0},
      {".", Status::kNotANumber, 0},
      {"-", Status::kNotANumber, 0},
      {"e5", Status::kNotANumber, 0},
      {"nan", Status::kNotANumber, 0},
      {"inf", Status::kNotANumber, 0},
      {"-infinity", Status::kNotANumber, 0},
      {"0x10", Status::kNotANumber, 0},
      {"1,000", Status::kNotANumber, 0},
      {"1,5", Status::kNotANumber, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    expectParsed(parseStrictNumber(c.text), c);
  }
}

// Either the point or the given separator can mark the decimals, but not both in one text, so
// "1,5.2" and a grouped "1.000,5" are refused.
TEST(ParseStrictNumber, AcceptsTheUsersSeparatorBesidesAPoint) {
  const NumberCase cases[] = {
      {"1,5", Status::kOk, 1.5},         {"1.5", Status::kOk, 1.5},
      {",25", Status::kOk, 0.25},        {"-2,5e1", Status::kOk, -25},
      {"1,5.2", Status::kNotANumber, 0}, {"1.000,5", Status::kNotANumber, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    expectParsed(parseStrictNumber(c.text, ','), c);
  }
}

// The reader stops at the first character that cannot continue the number: "1e+" and "1ex" stop
// before the e because the exponent has no digits, "1.2.3" stops at its second point, and "1,5"
// stops at the comma because the point is the only separator here.
TEST(ParseLeadingNumber, TakesTheNumberAtTheStartAndZeroWhenThereIsNone) {
  // Overflow is reported even when text follows the number, as in "-1e309 and more".
  const NumberCase cases[] = {
      {"30", Status::kOk, 30},
      {"12abc", Status::kOk, 12},
      {"  7.25 seconds", Status::kOk, 7.25},
      {"-2.5%", Status::kOk, -2.5},
      {"+3", Status::kOk, 3},
      {"1e2x", Status::kOk, 100},
      {"1ex", Status::kOk, 1},
      {"1e+", Status::kOk, 1},
      {"1.2.3", Status::kOk, 1.2},
      {"1,5", Status::kOk, 1},
      {"0x10", Status::kOk, 0},
      {"abc", Status::kOk, 0},
      {"", Status::kOk, 0},
      {"   ", Status::kOk, 0},
      {"-", Status::kOk, 0},
      {".", Status::kOk, 0},
      {"nan", Status::kOk, 0},
      {"inf", Status::kOk, 0},
      {"1e-400", Status::kOk, 0},
      {"1e309", Status::kOutOfRange, 0},
      {"-1e309 and more", Status::kOutOfRange, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    expectParsed(parseLeadingNumber(c.text), c);
  }
}

}  // namespace
}  // namespace linkwright
