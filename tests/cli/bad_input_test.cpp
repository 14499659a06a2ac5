// Whatever is typed into a setting, the program ends with the status its
// rule gives and a message that names the setting and shows the text: a
// strict setting stops on a text that is not a number, a leading-number
// setting reads what it can, and a number beyond the range of a double
// stops either with an overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "cli_process.h"
#include "scenario/setting_registry.h"

namespace linkwright::testing {
namespace {

constexpr char kEarlierLog[] = " 1 \r\n";
// 100 packets at the opening zoom: enough to finish a run, quick to make.
const std::vector<std::string> kSmallPlot{"--plot-width", "500"};
constexpr std::size_t kSmallPlotPackets = 100;

std::size_t lineCount(const std::string& log) {
  std::size_t lines = 0;
  for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// Arguments, the small plot and one --set per assignment.
std::vector<std::string> argsWith(const std::vector<std::string>& assignments) {
  std::vector<std::string> args = kSmallPlot;
  for (const std::string& assignment : assignments) {
    args.push_back("--set");
    args.push_back(assignment);
  }
  return args;
}

// Nothing ended by a signal or reported by a sanitizer.
void expectCleanExit(const CliResult& result) {
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
}

// A run that ended: one result line after the header, a full log; standard
// error empty, or the one warning line that starts with `warning`.
void expectRunEnded(const CliResult& result, const TemporaryDirectory& directory,
                    std::size_t packets, const std::string& warning = "") {
  expectCleanExit(result);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  if (warning.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_EQ(result.err.rfind("linkwright-cli: warning: " + warning, 0), 0u) << result.err;
    EXPECT_EQ(splitLines(result.err).size(), 1u) << result.err;
  }
  const auto lines = splitLines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  EXPECT_EQ(lines[0] + "\n", kResultHeader);
  EXPECT_EQ(splitTabs(lines[1]).size(), 12u) << lines[1];
  EXPECT_EQ(lineCount(readFile(directory.path() / "logfile.dat")), packets);
}

// --- Text settings --------------------------------------------------------

enum class Rule { kStrict, kLeading };

struct TextSetting {
  const char* name;
  const char* caption;
  Rule rule;

  friend void PrintTo(const TextSetting& s, std::ostream* os) { *os << s.name; }
};

// Base_Delay is read by both rules, the strict one first; a text the strict
// rule accepts reads as the same number by the leading rule.
constexpr TextSetting kTextSettings[] = {
    {"LocalLanOccup", "Local LAN occupancy", Rule::kStrict},
    {"LocalAccOccup", "Local access occupancy", Rule::kStrict},
    {"Base_Delay", "Core delay", Rule::kStrict},
    {"Jitter", "Core jitter", Rule::kLeading},
    {"CoreLossRate", "Core loss", Rule::kLeading},
    {"routeflapinterval", "Route flap interval", Rule::kLeading},
    {"linkfailinterval", "Link failure interval", Rule::kLeading},
    {"RemoteAccOccup", "Remote access occupancy", Rule::kStrict},
    {"RemoteLanOccup", "Remote LAN occupancy", Rule::kStrict},
};

// What a rule makes of a text. The leading rule never finds "not a number":
// a text without a number at its start reads as 0.
enum class Reading { kNumber, kNotANumber, kOutOfRange };

struct TypedText {
  const char* label;
  std::string text;
  Reading strict;
  Reading leading;
  std::string shown;  // the text as the message quotes it

  friend void PrintTo(const TypedText& t, std::ostream* os) { *os << t.label; }
};

std::string quotedWhole(const std::string& text) {
  return "\"" + text + "\"";
}

std::string cutAfterSixty(const std::string& text) {
  return "\"" + text.substr(0, 60) + "...\" (" + std::to_string(text.size()) + " characters)";
}

TypedText typed(const char* label, std::string text, Reading strict, Reading leading) {
  std::string shown = quotedWhole(text);
  return TypedText{label, std::move(text), strict, leading, std::move(shown)};
}

const std::string kLongLetters(100'000, 'x');
const std::string kLongDigits(100'000, '9');
const std::string kLongOne = "1." + std::string(99'998, '0');

const std::vector<TypedText>& typedTexts() {
  using R = Reading;
  static const std::vector<TypedText> texts{
      typed("Empty", "", R::kNotANumber, R::kNumber),
      typed("Blank", " ", R::kNotANumber, R::kNumber),
      typed("Letters", "abc", R::kNotANumber, R::kNumber),
      // The leading rule takes the 12 and leaves the rest.
      typed("NumberAndLetters", "12abc", R::kNotANumber, R::kNumber),
      typed("BeyondDouble", "1e309", R::kOutOfRange, R::kOutOfRange),
      typed("BeyondDoubleNegative", "-1e309", R::kOutOfRange, R::kOutOfRange),
      // Too small for a double is 0, not an error.
      typed("BelowDouble", "1e-400", R::kNumber, R::kNumber),
      // Numbers are digits: the words a conversion routine might know are not.
      typed("NotANumberWord", "nan", R::kNotANumber, R::kNumber),
      typed("InfinityWord", "inf", R::kNotANumber, R::kNumber),
      typed("HexPrefix", "0x10", R::kNotANumber, R::kNumber),
      // A comma is not the separator in the C locale: the leading rule reads 1.
      typed("DecimalComma", "1,5", R::kNotANumber, R::kNumber),
      typed("TwoSeparators", "1.2.3", R::kNotANumber, R::kNumber),
      typed("TwoSigns", "--5", R::kNotANumber, R::kNumber),
      typed("ArabicIndicDigit", "\xd9\xa3", R::kNotANumber, R::kNumber),
      typed("FullwidthDigits", "\xef\xbc\x91\xef\xbc\x92", R::kNotANumber, R::kNumber),
      typed("BlanksAround", " 7 ", R::kNumber, R::kNumber),
      // A line break is no blank; the message shows it escaped on one line.
      TypedText{"NewlineAfterNumber", "12\n", R::kNotANumber, R::kNumber, "\"12\\n\""},
      TypedText{"LongLetters", kLongLetters, R::kNotANumber, R::kNumber,
                cutAfterSixty(kLongLetters)},
      TypedText{"LongDigits", kLongDigits, R::kOutOfRange, R::kOutOfRange,
                cutAfterSixty(kLongDigits)},
      TypedText{"LongNumberOne", kLongOne, R::kNumber, R::kNumber, cutAfterSixty(kLongOne)},
  };
  return texts;
}

// Whether the leading rule reads the text as 0: it starts with no digit
// other than 0, or is too small for a double.
bool readsAsZero(const TypedText& t) {
  const auto first = t.text.find_first_not_of(' ');
  const bool leadingDigit =
      first != std::string::npos && t.text[first] >= '1' && t.text[first] <= '9';
  return !leadingDigit || t.label == std::string("BelowDouble");
}

using TextCase = std::tuple<TextSetting, TypedText>;

class BadText : public ::testing::TestWithParam<TextCase> {};

TEST_P(BadText, EndsAsItsRuleSays) {
  const auto& [setting, t] = GetParam();
  const Reading reading = setting.rule == Rule::kStrict ? t.strict : t.leading;

  TemporaryDirectory directory;
  const CliResult result =
      runCli(argsWith({std::string(setting.name) + "=" + t.text}), directory.path());

  if (reading == Reading::kNumber) {
    const std::string named = std::string(setting.caption) + " (" + setting.name + "): ";
    // The leading rule ignores what the strict rule refuses, and says so; an
    // interval read as 0 is out of its range too.
    const bool partlyRead = setting.rule == Rule::kLeading && t.strict != Reading::kNumber;
    const bool zeroInterval =
        std::string(setting.name).find("interval") != std::string::npos && readsAsZero(t);
    const std::string warning = partlyRead     ? named + t.shown + " is read as "
                                : zeroInterval ? named + "0 is not above 0 s"
                                               : "";
    expectRunEnded(result, directory, kSmallPlotPackets, warning);
    if (zeroInterval && partlyRead) {
      EXPECT_NE(result.err.find("; 0 is not above 0 s: the event happens at every packet\n"),
                std::string::npos)
          << result.err;
    }
    return;
  }
  expectCleanExit(result);
  EXPECT_EQ(result.exitStatus, 1);
  const std::string what = reading == Reading::kNotANumber
                               ? "type mismatch: " + std::string(setting.caption) + " (" +
                                     setting.name + ") is not a number: "
                               : "overflow: " + std::string(setting.caption) + " (" + setting.name +
                                     ") is out of range: ";
  EXPECT_EQ(result.err, "linkwright-cli: run 1 stopped: " + what + t.shown + "\n");
  EXPECT_EQ(result.out, kResultHeader);
  // Every text setting is read after the log is created.
  EXPECT_EQ(readFile(directory.path() / "logfile.dat"), "");
}

INSTANTIATE_TEST_SUITE_P(Settings, BadText,
                         ::testing::Combine(::testing::ValuesIn(kTextSettings),
                                            ::testing::ValuesIn(typedTexts())),
                         [](const ::testing::TestParamInfo<TextCase>& testInfo) {
                           return std::string(std::get<0>(testInfo.param).name) + "_" +
                                  std::get<1>(testInfo.param).label;
                         });

// --- List settings with typed text ----------------------------------------

struct ListSettingCase {
  const char* name;
  const char* caption;
  const char* nearMiss;   // close to an entry, but not its exact text
  bool readBeforeLog;     // the run stops before it empties the log
  const char* meant;      // the entry the near miss is suggested as, or ""
  bool onlyCaseOrBlanks;  // the near miss is warned about before the run

  friend void PrintTo(const ListSettingCase& s, std::ostream* os) { *os << s.name; }
};

constexpr ListSettingCase kListSettings[] = {
    {"LocalLan", "Local LAN type", "1000basex", false, "1000BaseX", true},
    {"LocalLink", "Local access link type", "128K", false, "128k", true},
    {"routeflap", "Route flap", "auto", false, "Auto", true},
    {"linkfail", "Link failures", "None ", false, "None", true},
    {"RemoteLink", "Remote access link type", " T1", false, "T1", true},
    {"RemoteLAN", "Remote LAN type", "100BaseT hub", false, "100BaseT Hub", true},
    {"codectype", "Codec", "G.711", true, "", false},
    {"jitterbuff", "Jitter buffer", "40ms", true, "40mS", true},
};

enum class Typing { kNearMiss, kEmpty, kLong };

constexpr const char* kTypingNames[] = {"NearMiss", "Empty", "Long"};

void PrintTo(Typing typing, std::ostream* os) {
  *os << kTypingNames[static_cast<int>(typing)];
}

using ListCase = std::tuple<ListSettingCase, Typing>;

class TypedListText : public ::testing::TestWithParam<ListCase> {};

TEST_P(TypedListText, StopsWithInvalidIndex) {
  const auto& [setting, typing] = GetParam();
  const std::string text = typing == Typing::kNearMiss ? setting.nearMiss
                           : typing == Typing::kEmpty  ? ""
                                                       : kLongLetters;
  const std::string shown = typing == Typing::kLong ? cutAfterSixty(text) : quotedWhole(text);

  TemporaryDirectory directory;
  writeFile(directory.path() / "logfile.dat", kEarlierLog);
  const CliResult result =
      runCli(argsWith({std::string(setting.name) + "=" + text}), directory.path());

  const bool nearMiss = typing == Typing::kNearMiss;
  std::string entries = "; entries: ";
  const Catalogue catalogue = findSetting(setting.name)->catalogue;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    entries += std::string(i > 0 ? ", " : "") + std::string(catalogue[i].text);
  }
  if (nearMiss && *setting.meant != '\0') {
    entries += "; did you mean \"" + std::string(setting.meant) + "\"?";
  }
  const std::string named = std::string(setting.caption) + " (" + setting.name + ")";
  const std::string warning = nearMiss && setting.onlyCaseOrBlanks
                                  ? "linkwright-cli: warning: " + named + ": " + shown +
                                        " is not an entry; did you mean \"" + setting.meant +
                                        "\"?\n"
                                  : "";

  expectCleanExit(result);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, warning + "linkwright-cli: run 1 stopped: invalid index: " + named +
                            " has no entry selected: " + shown + entries + "\n");
  EXPECT_EQ(result.out, kResultHeader);
  EXPECT_EQ(readFile(directory.path() / "logfile.dat"), setting.readBeforeLog ? kEarlierLog : "");
}

INSTANTIATE_TEST_SUITE_P(Lists, TypedListText,
                         ::testing::Combine(::testing::ValuesIn(kListSettings),
                                            ::testing::Values(Typing::kNearMiss, Typing::kEmpty,
                                                              Typing::kLong)),
                         [](const ::testing::TestParamInfo<ListCase>& testInfo) {
                           return std::string(std::get<0>(testInfo.param).name) + "_" +
                                  kTypingNames[static_cast<int>(std::get<1>(testInfo.param))];
                         });

// --- Zoom and plot width ----------------------------------------------------

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  std::string reason;  // the first line of standard error

  friend void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }
};

class BadOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(BadOption, IsAUsageError) {
  const OptionCase& c = GetParam();
  TemporaryDirectory directory;
  const CliResult result = runCli(c.args, directory.path());
  expectCleanExit(result);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  const auto lines = splitLines(result.err);
  ASSERT_GE(lines.size(), 2u) << result.err;
  EXPECT_EQ(lines[0], "linkwright-cli: " + c.reason);
  EXPECT_EQ(lines[1].rfind("usage: linkwright-cli", 0), 0u) << result.err;
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "logfile.dat"));
}

const std::string kLongZoom(100'000, '5');

// hscale 0, 1, 201 and "x" are with the other usage errors.
INSTANTIATE_TEST_SUITE_P(
    ZoomAndWidth, BadOption,
    ::testing::Values(
        OptionCase{"ZoomNegative",
                   {"--set", "hscale=-1"},
                   "Zoom (hscale) takes a whole number from 2 to 200, not \"-1\""},
        OptionCase{
            "ZoomBeyondAnyInteger",
            {"--set", "hscale=99999999999999999999"},
            "Zoom (hscale) takes a whole number from 2 to 200, not \"99999999999999999999\""},
        OptionCase{
            "ZoomLong",
            {"--set", "hscale=" + kLongZoom},
            "Zoom (hscale) takes a whole number from 2 to 200, not " + cutAfterSixty(kLongZoom)},
        OptionCase{"WidthZero",
                   {"--plot-width", "0"},
                   "--plot-width 0 holds no packet at hscale 50, where a packet takes 5 twips"},
        OptionCase{"WidthNegative",
                   {"--plot-width", "-10"},
                   "--plot-width takes a number of twips, not \"-10\""},
        OptionCase{"WidthNegativeJoined",
                   {"--plot-width=-10"},
                   "--plot-width takes a number of twips, not \"-10\""},
        OptionCase{"WidthBillion",
                   {"--plot-width", "1e9"},
                   "--plot-width takes at most 1000000 twips, not 1e9"},
        OptionCase{"WidthBeyondDouble",
                   {"--plot-width", "1e400"},
                   "--plot-width takes a number of twips, not \"1e400\""},
        OptionCase{"WidthNotANumberWord",
                   {"--plot-width", "nan"},
                   "--plot-width takes a number of twips, not \"nan\""},
        OptionCase{"WidthInfinityWord",
                   {"--plot-width", "inf"},
                   "--plot-width takes a number of twips, not \"inf\""}),
    [](const ::testing::TestParamInfo<OptionCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// The zoom's limits and the narrowest plot still make whole runs, with the
// packet count of the single-precision step.
TEST(BadInput, ZoomLimitsAndTheNarrowestPlotRun) {
  struct Case {
    std::vector<std::string> args;
    std::size_t packets;
  };
  const Case cases[] = {
      {{"--plot-width", "500", "--set", "hscale=2"}, 2500},
      {{"--plot-width", "500", "--set", "hscale=200"}, 25},
      {{"--plot-width", "0.2", "--set", "hscale=2"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[3]);
    TemporaryDirectory directory;
    expectRunEnded(runCli(c.args, directory.path()), directory, c.packets);
  }
}

}  // namespace
}  // namespace linkwright::testing
