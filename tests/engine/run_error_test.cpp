// How a stopped run's message shows what the user typed: whole when short,
// cut when long, never split inside a character or across lines.
#include "engine/run_error.h"

#include <gtest/gtest.h>

#include <string>

namespace linkwright {
namespace {

struct ShownCase {
  const char* name;
  std::string text;
  std::string shown;

  friend void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }
};

class QuotedForMessage : public ::testing::TestWithParam<ShownCase> {};

TEST_P(QuotedForMessage, ShowsTheText) {
  EXPECT_EQ(quotedForMessage(GetParam().text), GetParam().shown);
}

const std::string kSixty(60, 'x');
// "٣", two bytes in UTF-8.
const std::string kArabicThree = "\xd9\xa3";

std::string repeated(const std::string& unit, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedForMessage,
    ::testing::Values(
        ShownCase{"Empty", "", "\"\""}, ShownCase{"Plain", "12abc", "\"12abc\""},
        ShownCase{"BlanksKept", " 5 ", "\" 5 \""},
        ShownCase{"ControlCharacters", "1\n2\t3\r4\x1b[2J\x7f", "\"1\\n2\\t3\\r4\\x1b[2J\\x7f\""},
        ShownCase{"SixtyCharactersWhole", kSixty, "\"" + kSixty + "\""},
        ShownCase{"SixtyOneCut", kSixty + "y", "\"" + kSixty + "...\" (61 characters)"},
        // Characters, not bytes, are counted, and the cut keeps the last one whole.
        ShownCase{"MultiByteWhole", repeated(kArabicThree, 60),
                  "\"" + repeated(kArabicThree, 60) + "\""},
        ShownCase{"MultiByteCut", repeated(kArabicThree, 100'000),
                  "\"" + repeated(kArabicThree, 60) + "...\" (100000 characters)"}),
    [](const ::testing::TestParamInfo<ShownCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST(RunErrorMessage, SettingTextIsCutButKeptWhole) {
  const std::string text(100'000, '7');
  const RunError error(RunErrorKind::kOverflow, "Jitter", text);
  EXPECT_EQ(error.detail(), "Core jitter (Jitter) is out of range: \"" + std::string(60, '7') +
                                "...\" (100000 characters)");
  EXPECT_EQ(std::string(error.what()), "Overflow: " + error.detail());
  EXPECT_EQ(error.offendingText(), text);  // nothing of what was typed is lost
}

TEST(RunErrorMessage, FileNameIsNeverCut) {
  const std::string path = std::string(200, 'd') + "/logfile.dat";
  const RunError error(RunErrorKind::kFileError, "", path, "Permission denied");
  EXPECT_EQ(error.detail(), "cannot write \"" + path + "\": Permission denied");
}

}  // namespace
}  // namespace linkwright
