/*
 * Tests the parsing of sweep axes, the grid of points they span, search ranges for a number
 * setting and figure conditions. An axis text is a setting name with a list of values, a
 * FROM:TO[:STEP] range written out as decimal text, or "*" for every value a setting allows. Every
 * rejected text must raise StudyInputError. For axes, the message must start with the option and a
 * quote and contain the text, so the user sees what was refused.
 */
#include "study/study_axis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/figure_condition.h"
#include "study/study_input_error.h"

namespace linkwright {
namespace {

TEST(StudyAxis, ValueTextsGiveTheirValuesInOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"codectype=G.711PLC,G.729A", {"G.711PLC", "G.729A"}},
      {"CoreLossRate=0:1:0.25", {"0", "0.25", "0.5", "0.75", "1"}},
      // Written as typed, not as the sum of binary fractions.
      {"CoreLossRate=0:0.3:0.1", {"0", "0.1", "0.2", "0.3"}},
      {"CoreLossRate=1:0:-0.5", {"1", "0.5", "0"}},
      // TO is left out when no step lands on it.
      {"CoreLossRate=0:1:0.3", {"0", "0.3", "0.6", "0.9"}},
      {"Base_Delay=50", {"50"}},
      {"hscale=10:30:10", {"10", "20", "30"}},
      {"Check1=*", {"0", "1"}},
      // A count's step may be left out: it is 1.
      {"calls=1:4", {"1", "2", "3", "4"}},
      {"calls=2:8:3", {"2", "5", "8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The option name is passed only so error messages can name it.
    const StudyAxis axis = parseStudyAxis("--sweep", c.text);
    EXPECT_EQ(axis.values, c.values);
  }
  // "*" on a list setting gives every catalogue entry, first entry first.
  const StudyAxis every = parseStudyAxis("--sweep", "jitterbuff=*");
  EXPECT_EQ(every.values.size(), every.setting->catalogue.size());
  EXPECT_EQ(every.values.front(), every.setting->catalogue[0].text);
}

TEST(StudyAxis, BadValueTextsNameTheOptionAndTheText) {
  // Among these, a number range with no step, such as "0:1", is refused, although "calls=1:4"
  // takes a step of 1. "*" is refused for CoreLossRate though taken for Check1 and jitterbuff.
  const char* bad[] = {
      "CoreLossRate",
      "=1",
      "Nope=1",
      "CoreLossRate=",
      "CoreLossRate=1,,2",
      "CoreLossRate=1,",
      "CoreLossRate=0:1:0",
      "CoreLossRate=1:0:0.5",
      "CoreLossRate=0:1",
      "CoreLossRate=a:1:0.5",
      "CoreLossRate=0:1e9:0.01",
      "CoreLossRate=*",
      "hscale=1",
      "Check1=2",
      "calls=1:3:0.5",
      "calls=1:4:1:2",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      parseStudyAxis("--sweep", text);
      ADD_FAILURE() << "taken";
    } catch (const StudyInputError& error) {
      const std::string message = error.what();
      // rfind at position 0 tests only that the message begins with the option, a space and a
      // quote.
      EXPECT_EQ(message.rfind("--sweep \"", 0), 0u) << message;
      EXPECT_NE(message.find(text), std::string::npos) << message;
    }
  }
}

TEST(StudyAxis, GridVariesTheFirstAxisSlowest) {
  const std::vector<StudyAxis> axes{parseStudyAxis("--sweep", "codectype=G.711PLC,G.729A"),
                                    parseStudyAxis("--sweep", "CoreLossRate=0:2:1")};
  // Two codecs times three loss values give 6 points. Point 3 is 3 / 3 = 1 on the first axis and 3
  // % 3 = 0 on the second, so G.729A with 0.
  EXPECT_EQ(gridPointCount(axes, "--sweep"), 6u);
  EXPECT_EQ(gridPointValues(axes, 0), (std::vector<std::string>{"G.711PLC", "0"}));
  EXPECT_EQ(gridPointValues(axes, 2), (std::vector<std::string>{"G.711PLC", "2"}));
  EXPECT_EQ(gridPointValues(axes, 3), (std::vector<std::string>{"G.729A", "0"}));
  const std::vector<StudyAxis> huge{parseStudyAxis("--sweep", "CoreLossRate=0:999:1"),
                                    parseStudyAxis("--sweep", "Base_Delay=0:100:1")};
  // 1000 loss values times 101 delays make 101000 points, which the grid refuses.
  EXPECT_THROW(gridPointCount(huge, "--sweep"), StudyInputError);
}

TEST(StudyAxis, SearchRangeWantsANumberSettingAndAnOrderedRange) {
  const SearchRange range = parseSearchRange("--find", "CoreLossRate=0:20");
  EXPECT_EQ(range.low, 0);
  EXPECT_EQ(range.high, 20);
  // Refused in turn: a list setting, hscale, a check box, a reversed range, a single value and a
  // non-number.
  for (const char* text : {"codectype=0:1", "hscale=2:20", "Check1=0:1", "CoreLossRate=5:1",
                           "CoreLossRate=1", "CoreLossRate=0:x"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseSearchRange("--find", text), StudyInputError);
  }
}

TEST(FigureCondition, ReadsTheFourComparisons) {
  struct Case {
    const char* text;
    double below, at, above;  // whether it holds just below, at and above 3.6
    bool b, a, o;
  };
  const Case cases[] = {{"MOSCQvalue<3.6", 3.5, 3.6, 3.7, true, false, false},
                        {"MOSCQvalue<=3.6", 3.5, 3.6, 3.7, true, true, false},
                        {"MOSCQvalue>3.6", 3.5, 3.6, 3.7, false, false, true},
                        {"MOSCQvalue>=3.6", 3.5, 3.6, 3.7, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FigureCondition condition = parseFigureCondition("--until", c.text);
    EXPECT_EQ(condition.figure->key, "MOSCQvalue");
    EXPECT_EQ(condition.threshold, 3.6);
    EXPECT_EQ(condition.holds(c.below), c.b);
    EXPECT_EQ(condition.holds(c.at), c.a);
    EXPECT_EQ(condition.holds(c.above), c.o);
  }
  // Refused in turn: no operator, no number, an unknown figure, no figure, a non-number, trailing
  // text, "=<" and infinity.
  for (const char* text : {"MOSCQvalue", "MOSCQvalue<", "Nope<3", "<3", "MOSCQvalue<x",
                           "MOSCQvalue<3x", "MOSCQvalue=<3", "MOSCQvalue<inf"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseFigureCondition("--until", text), StudyInputError);
  }
}

}  // namespace
}  // namespace linkwright
