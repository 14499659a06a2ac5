#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/setting_registry.h"

namespace linkwright {

// One swept setting and the texts it takes, in order.
struct StudyAxis {
  const SettingInfo* setting = nullptr;
  std::vector<std::string> values;
};

// More points than this in one study is a mistake rather than a plan.
inline constexpr std::size_t kMaximumStudyPoints = 100'000;

// Reads NAME=VALUES as --sweep and --compare take it: VALUES is a comma list of
// values, "*" for every entry of a list (0,1 for a check), or FROM:TO:STEP for
// a number. Every value is checked as --set checks it. Throws StudyInputError
// naming `option` and the text.
StudyAxis parseStudyAxis(std::string_view option, std::string_view text);

// Reads NAME=LO:HI for --find: a number setting and its two ends. Throws
// StudyInputError naming `option` and the text.
struct SearchRange {
  const SettingInfo* setting = nullptr;
  double low = 0;
  double high = 0;
};
SearchRange parseSearchRange(std::string_view option, std::string_view text);

// The shortest decimal text that reads back as `value` ("0.25", "3", "-1.5"),
// with no minus sign on a zero: how a study writes its numbers.
std::string studyNumberText(double value);

// The number of points of a grid of axes; throws StudyInputError naming
// `option` when it exceeds kMaximumStudyPoints.
std::size_t gridPointCount(const std::vector<StudyAxis>& axes, std::string_view option);

// The values of grid point `index`, the first axis varying slowest.
std::vector<std::string> gridPointValues(const std::vector<StudyAxis>& axes, std::size_t index);

}  // namespace linkwright
