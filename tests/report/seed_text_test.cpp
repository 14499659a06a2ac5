/*
 * Checks parseSeedText, which gives a seed only for text made wholly of decimal digits whose value
 * fits in 32 unsigned bits.
 */
#include "report/seed_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace linkwright {
namespace {

TEST(ParseSeedText, TakesDigitsFromZeroToTheLargestSeedOnly) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> seed;
  };
  // 4294967295 is the largest seed taken; one more, a sign, a blank, an exponent or empty text all
  // give no seed.
  const Case cases[] = {
      {"0", 0u},
      {"42", 42u},
      {"4294967295", 4294967295u},
      {"4294967296", {}},
      {"", {}},
      {"-1", {}},
      {"+5", {}},
      {" 5", {}},
      {"5 ", {}},
      {"1e3", {}},
      {"99999999999999999999", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(parseSeedText(c.text), c.seed);
  }
}

}  // namespace
}  // namespace linkwright
