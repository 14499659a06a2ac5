#include "output/decimal_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace linkwright {
namespace {

std::string describe(const DecimalDigits& d) {
  return std::string(d.view()) + "e" + std::to_string(d.exponent);
}

void expectAgreement(double value) {
  EXPECT_EQ(describe(decimalDigits(value)), describe(decimalDigitsByToChars(value)))
      << "for " << std::hexfloat << value;
}

TEST(DecimalDigits, WritesFifteenSignificantDigits) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {42.9, "429e1"},
      {0.00012, "12e-4"},
      {100, "1e2"},
      {1.0 / 3.0, "333333333333333e-1"},
      {999999999999999.4, "999999999999999e14"},
      {9.9999999999999995, "1e1"},  // rounds up into the next decade
      {1e-5, "1e-5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(describe(decimalDigits(c.value)), c.expected);
  }
}

// Values whose exact binary expansion ends in a 5 just after the fifteenth
// digit: ties go to the even digit, as general formatting rounds them.
TEST(DecimalDigits, ExactTiesGoToTheEvenDigit) {
  EXPECT_EQ(describe(decimalDigits(123 + 1.0 / 8192)), "123000122070312e2");
  EXPECT_EQ(describe(decimalDigits(123 + 3.0 / 8192)), "123000366210938e2");
  for (int n = 1; n < 4096; n += 2) expectAgreement(100 + n / 8192.0);
}

TEST(DecimalDigits, FastPathAgreesWithGeneralFormatting) {
  std::mt19937_64 engine(7);
  std::uniform_real_distribution<double> power(-7, 17);
  std::uniform_real_distribution<double> delay(-1000, 2000);
  for (int i = 0; i < 200000; ++i) {
    expectAgreement(std::pow(10.0, power(engine)));
    expectAgreement(std::fabs(delay(engine)));
    if (HasFailure()) return;
  }
  // Around decade edges, where the first guess of the exponent is off by one.
  for (int e = -5; e <= 15; ++e) {
    const double edge = std::pow(10.0, e);
    expectAgreement(std::nextafter(edge, 0.0));
    expectAgreement(edge);
    expectAgreement(std::nextafter(edge, 1e300));
  }
}

}  // namespace
}  // namespace linkwright
