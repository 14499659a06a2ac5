/*
 * Checks studyCallLimit, which reports how many calls fit the access links for a sweep. It gives a
 * limit only when calls is the first axis and each value of the remaining axes leads to the same
 * limit. The cases put a second axis after calls that keeps the limit, one that changes it and one
 * fixed by a single value, then calls second, no calls axis and no axis at all.
 */
#include "study/call_limit.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "scenario/settings_layer.h"

namespace linkwright {
namespace {

TEST(StudyCallLimit, OnlyWithTheCallsOnXAndOneLimitForEverySeries) {
  // G.729A in its own packets: 26.4 kbit/s on a 512k line, 19 calls; the
  // classic 256 bytes: 102.4 kbit/s, 5 calls.
  Scenario base;
  setSettingText(base, "codectype", "G.729A");
  setSettingText(base, "packetsize", "codec's own");
  setSettingText(base, "LocalLink", "512k");
  setSettingText(base, "RemoteLink", "512k");
  // Each text is parsed as if given to --sweep.
  const auto axes = [](std::vector<const char*> texts) {
    std::vector<StudyAxis> parsed;
    for (const char* text : texts) parsed.push_back(parseStudyAxis("--sweep", text));
    return parsed;
  };
  const struct {
    const char* name;
    std::vector<StudyAxis> axes;
    std::optional<std::int64_t> limit;
  } cases[] = {
      {"calls alone", axes({"calls=1:8"}), 19},
      {"a second axis that keeps the limit", axes({"calls=1:8", "CoreLossRate=0,2"}), 19},
      {"a second axis that moves it", axes({"calls=1:8", "packetsize=*"}), std::nullopt},
      {"a second axis of one value", axes({"calls=1:8", "packetsize=classic 256 bytes"}), 5},
      {"calls second", axes({"CoreLossRate=0,2", "calls=1:8"}), std::nullopt},
      {"no calls", axes({"CoreLossRate=0,2"}), std::nullopt},
      {"no axis", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(studyCallLimit(base, c.axes), c.limit);
  }
}

}  // namespace
}  // namespace linkwright
