#include "study/precision_target.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "study/study_input_error.h"

namespace linkwright {
namespace {

TEST(PrecisionTarget, ReadsAFigureAndAHalfWidth) {
  const PrecisionTarget target = parsePrecisionTarget("MouthToEar=0.5");
  EXPECT_EQ(target.figure, findFigure("MouthToEar"));
  EXPECT_EQ(target.halfWidth, 0.5);
  EXPECT_EQ(target.maxRuns, kDefaultMaxRuns);
  for (const char* text : {"MOSCQvalue", "=1", "MOSCQvalue=", "MOSCQvalue=0", "MOSCQvalue=1x",
                           "MOSCQvalue=inf", "MOSCQvalue=nan", "mosCq=1"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parsePrecisionTarget(text), StudyInputError);
  }
}

TEST(PrecisionTarget, IsReachedWhenHalfTheIntervalIsAtMostTheTarget) {
  // Two values 1 and 3: mean 2, sd sqrt(2), half-width t(1) * sd / sqrt(2) = 12.706...
  PrecisionTarget target = parsePrecisionTarget("MOSCQvalue=12.7");
  const std::vector<std::optional<double>> two{1.0, std::nullopt, 3.0};
  EXPECT_FALSE(precisionReached(target, two));
  target.halfWidth = 12.71;
  EXPECT_TRUE(precisionReached(target, two));
  // Fewer than two values give no interval, however wide the target.
  target.halfWidth = 1e300;
  EXPECT_FALSE(precisionReached(target, {}));
  EXPECT_FALSE(precisionReached(target, {1.0, std::nullopt}));
  // Equal values: an interval of no width.
  target.halfWidth = 1e-300;
  EXPECT_TRUE(precisionReached(target, {2.0, 2.0}));
}

}  // namespace
}  // namespace linkwright
