/*
 * Checks the fixed catalogue: the hub rule, which holds for any text containing "Hub" with exactly
 * that case, and entry lookup, which gives an entry's index only for a whole, exact text match and
 * nullopt otherwise.
 */
#include "scenario/catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace linkwright {
namespace {

TEST(HubRule, ExactCaseSensitiveSubstring) {
  const struct {
    std::string text;
    bool hub;
  } cases[] = {
      {"1000BaseX", false},
      {"100BaseT Switched", false},
      {"100BaseT Hub", true},
      {"10BaseT Hub", true},
      {"802.11g", false},
      {"802.11b", false},
      {"100BaseT hub", false},
      {"HUB", false},
      {"Hubcap", true},
      {"Hu", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(isHub(c.text), c.hub);
  }
}

TEST(FindEntry, MatchesTheWholeTextExactly) {
  EXPECT_EQ(findEntry(kLanTypes, "10BaseT Hub"), 3u);
  EXPECT_EQ(findEntry(kJitterBufferSizes, "Disabled"), 0u);
  EXPECT_EQ(findEntry(kLinkFailureDurations, "Auto"), 5u);
  // The access link text in a default scenario is 128k, so a capital K or a trailing blank finds
  // no entry.
  EXPECT_EQ(findEntry(kAccessLinkTypes, "128K"), std::nullopt);
  EXPECT_EQ(findEntry(kAccessLinkTypes, "128k "), std::nullopt);
}

}  // namespace
}  // namespace linkwright
