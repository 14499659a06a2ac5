/*
 * Parses sweep options (NAME=VALUES) into axes of setting texts and search options (NAME=LO:HI)
 * into numeric bounds, and enumerates the grid the axes span. splitAssignment finds the setting.
 * parseStudyAxis then chooses '*', a numeric range or a comma list by the setting's kind and the
 * shape of the text, and checks every produced text with parseSettingText, so a bad value is
 * refused before any run. Range values are built as decimal texts rounded to the precision FROM
 * and STEP were written with. gridPointCount caps the product of the axis sizes at
 * kMaximumStudyPoints, and gridPointValues maps a point index back to one value per axis.
 */
#include "study/study_axis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "base/message_text.h"
#include "base/shortest_number_text.h"
#include "scenario/setting_error.h"
#include "scenario/settings_layer.h"
#include "study/study_input_error.h"

namespace linkwright {

namespace {

// Every refusal reads as the option, the quoted text, then the reason; it never returns.
[[noreturn]] void refuse(std::string_view option, std::string_view text, const std::string& why) {
  throw StudyInputError(std::string(option) + " " + quotedForMessage(text) + ": " + why);
}

struct NameAndValues {
  const SettingInfo* setting = nullptr;
  std::string_view given;
};

NameAndValues splitAssignment(std::string_view option, std::string_view text) {
  const std::size_t equals = text.find('=');
  // An empty name (a leading '=') is refused like a missing '='; the split is at the first '='.
  if (equals == std::string_view::npos || equals == 0) {
    refuse(option, text, "takes NAME=VALUES");
  }
  const std::string_view name = text.substr(0, equals);
  const SettingInfo* setting = findSetting(name);
  if (setting == nullptr) {
    refuse(option, text, "no setting is called " + quotedForMessage(name));
  }
  const std::string_view given = text.substr(equals + 1);
  if (given.empty()) refuse(option, text, "no values after \"=\"");
  return {setting, given};
}

std::optional<double> finiteNumber(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  // The whole text must parse, so "1.5x" and "" give none; "inf" and "nan" parse but are refused
  // as not finite.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Digits after the point the text is written to: 2 for "0.25", 3 for
// "2.5e-2", 0 for "1e3"; -1 when the exponent cannot be read.
int decimalsOf(std::string_view text) {
  // Without an exponent, mark is npos and substr(0, npos) keeps the whole text as the mantissa.
  const std::size_t mark = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, mark);
  const std::size_t point = mantissa.find('.');
  const int digits =
      point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  if (mark == std::string_view::npos) return digits;
  std::string_view exponentText = text.substr(mark + 1);
  // The '+' is dropped because from_chars accepts only a '-' sign.
  if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
  int exponent = 0;
  const char* end = exponentText.data() + exponentText.size();
  const auto [stop, error] = std::from_chars(exponentText.data(), end, exponent);
  // An unreadable exponent, or one outside ±400, gives -1, which makes the range values fall back
  // to the shortest text.
  if (error != std::errc() || stop != end || exponent < -400 || exponent > 400) return -1;
  return std::max(0, digits - exponent);
}

// from + i * step, rounded to the decimals the texts were written with, so
// 0:1:0.1 gives 0.3 and not 0.30000000000000004.
std::string rangeValueText(double from, double step, std::size_t i, int decimals) {
  const double value = from + static_cast<double>(i) * step;
  // Unknown decimals (-1) or more than 17 fall back to the shortest text of the unrounded sum.
  if (decimals < 0 || decimals > 17) return studyNumberText(value);
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return studyNumberText(value);
  double rounded = value;
  // Reading the fixed text back gives the double nearest the rounded decimal, so 3 × 0.1 prints as
  // 0.3.
  std::from_chars(buffer, result.ptr, rounded);
  return studyNumberText(rounded);
}

// A count's range may leave out its step, which is then 1.
std::vector<std::string> rangeValues(std::string_view option, std::string_view text,
                                     std::string_view given, bool wholeNumber) {
  const std::size_t first = given.find(':');
  std::size_t second = given.find(':', first + 1);
  // For whole-number settings a single colon is enough: second is set to the end, so "1:5" becomes
  // a range whose step text is "1".
  if (second == std::string_view::npos && wholeNumber) second = given.size();
  if (second == std::string_view::npos ||
      (second < given.size() && given.find(':', second + 1) != std::string_view::npos)) {
    refuse(option, text,
           wholeNumber ? "a range is FROM:TO or FROM:TO:STEP" : "a range is FROM:TO:STEP");
  }
  const std::string_view fromText = given.substr(0, first);
  const std::string_view toText = given.substr(first + 1, second - first - 1);
  const std::string_view stepText = second < given.size() ? given.substr(second + 1) : "1";
  const auto from = finiteNumber(fromText);
  const auto to = finiteNumber(toText);
  const auto step = finiteNumber(stepText);
  if (!from || !to || !step) refuse(option, text, "FROM, TO and STEP must be numbers");
  if (*step == 0) refuse(option, text, "STEP must not be 0");
  // Example: 0:1:0.1 gives steps = (1 − 0) / 0.1, about 10, and floor(steps + 1e-9) + 1 = 11
  // values: 0, 0.1, …, 1.
  const double steps = (*to - *from) / *step;
  // FROM equal to TO gives steps 0 and one value; a TO that lies behind FROM in STEP's direction
  // gives a negative quotient and is refused.
  if (!(steps >= -1e-9)) refuse(option, text, "STEP leads away from TO, which is never reached");
  // Compared before the count is formed, which a huge quotient would overflow,
  // and after, as the 1e-9 allowance can add the one value too many.
  const auto tooMany = [&] {
    refuse(option, text, "more than " + std::to_string(kMaximumStudyPoints) + " values");
  };
  if (steps >= static_cast<double>(kMaximumStudyPoints)) tooMany();
  const auto count = static_cast<std::size_t>(std::floor(steps + 1e-9)) + 1;
  if (count > kMaximumStudyPoints) tooMany();
  // Decimals come from FROM and STEP only; if either has an unreadable exponent, places is -1 and
  // every value falls back to the shortest text.
  const int decimals = std::max(decimalsOf(fromText), decimalsOf(stepText));
  const int places = decimalsOf(fromText) < 0 || decimalsOf(stepText) < 0 ? -1 : decimals;
  // TO's decimals do not matter: it only bounds the values.
  std::vector<std::string> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) values.push_back(rangeValueText(*from, *step, i, places));
  return values;
}

std::vector<std::string> listValues(std::string_view option, std::string_view text,
                                    std::string_view given) {
  std::vector<std::string> values;
  std::size_t start = 0;
  while (true) {
    // Every comma splits, so ",," or a trailing comma gives an empty item, which is refused. The
    // cap is checked as each item is added, so an over-long list stops at the first value past it.
    const std::size_t comma = given.find(',', start);
    const std::string_view item = given.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (item.empty()) refuse(option, text, "an empty value in the list");
    values.emplace_back(item);
    if (values.size() > kMaximumStudyPoints) {
      refuse(option, text, "more than " + std::to_string(kMaximumStudyPoints) + " values");
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return values;
}

}  // namespace

std::string studyNumberText(double value) {
  return shortestNumberText(value == 0 ? 0.0 : value);  // and not "-0"
}

StudyAxis parseStudyAxis(std::string_view option, std::string_view text) {
  const auto [setting, given] = splitAssignment(option, text);
  StudyAxis axis{setting, {}};
  // Only text and zoom settings can take a FROM:TO:STEP range; whether a text setting accepts
  // numbers is left to parseSettingText below.
  const bool number = setting->kind == SettingKind::kText || setting->kind == SettingKind::kZoom;
  // "*" expands a list setting to every catalogue entry and a check setting to 0 and 1; any other
  // kind refuses it.
  if (given == "*") {
    if (setting->kind == SettingKind::kList) {
      for (const CatalogueEntry& entry : setting->catalogue) axis.values.emplace_back(entry.text);
    } else if (setting->kind == SettingKind::kCheck) {
      axis.values = {"0", "1"};
    } else {
      refuse(option, text, "\"*\" takes every entry of a list; give values or FROM:TO:STEP");
    }
  } else if (number && given.find(':') != std::string_view::npos &&
             given.find(',') == std::string_view::npos) {
    // A range needs a colon and no comma; a text with both goes to the list branch, where each
    // item is checked on its own.
    axis.values = rangeValues(option, text, given, setting->wholeNumber);
  } else if (!number && given.find(':') != std::string_view::npos &&
             given.find(',') == std::string_view::npos &&
             !(setting->kind == SettingKind::kList && findEntry(setting->catalogue, given))) {
    // Caught here, before any run: every point would stop at its first run.
    refuse(option, text,
           "FROM:TO:STEP takes a number setting, and " + quotedForMessage(setting->name) +
               " is a " + std::string(settingKindWord(setting->kind)) +
               (setting->kind == SettingKind::kList ? ": give entries A,B,C or *"
                                                    : ": give 0,1 or *"));
  } else {
    // Reached by comma lists, single values, and list entries whose own text contains a colon,
    // which the branch above lets through.
    axis.values = listValues(option, text, given);
  }
  // Every value from any branch is parsed as the setting would parse it, so a bad entry is refused
  // with the setting's own message.
  for (const std::string& value : axis.values) {
    try {
      parseSettingText(*setting, value);
    } catch (const SettingError& error) {
      refuse(option, text, error.what());
    }
  }
  return axis;
}

SearchRange parseSearchRange(std::string_view option, std::string_view text) {
  const auto [setting, given] = splitAssignment(option, text);
  // Only text settings with a number rule can be searched; the bounds are kept as doubles, not
  // texts.
  if (setting->kind != SettingKind::kText || setting->rule == NumberRule::kNone) {
    refuse(option, text, quotedForMessage(setting->name) + " is not a number setting");
  }
  const std::size_t colon = given.find(':');
  if (colon == std::string_view::npos) refuse(option, text, "takes NAME=LO:HI");
  const auto low = finiteNumber(given.substr(0, colon));
  const auto high = finiteNumber(given.substr(colon + 1));
  if (!low || !high) refuse(option, text, "LO and HI must be numbers");
  // The negated test also refuses equal bounds.
  if (!(*low < *high)) refuse(option, text, "LO must be below HI");
  // Example: LO = -1e308 and HI = 1e308 are each finite, but HI − LO overflows to infinity.
  if (!std::isfinite(*high - *low)) refuse(option, text, "HI - LO is too large to search");
  // For whole-number settings both ends are checked as texts, so a bound such as 2.5 is refused by
  // the setting's own parser; for other settings the bounds are not checked here.
  if (setting->wholeNumber) {
    for (const double end : {*low, *high}) {
      try {
        parseSettingText(*setting, studyNumberText(end));
      } catch (const SettingError& error) {
        refuse(option, text, error.what());
      }
    }
  }
  return {setting, *low, *high};
}

std::size_t gridPointCount(const std::vector<StudyAxis>& axes, std::string_view option) {
  std::size_t count = 1;
  for (const StudyAxis& axis : axes) {
    // The cap is checked after each multiply; three axes of 100 values reach 1,000,000 only at the
    // third. An axis with no values makes the count 0.
    count *= axis.values.size();
    if (count > kMaximumStudyPoints) {
      throw StudyInputError(std::string(option) + ": the sweeps make more than " +
                            std::to_string(kMaximumStudyPoints) + " points");
    }
  }
  return count;
}

std::vector<std::string> gridPointValues(const std::vector<StudyAxis>& axes, std::size_t index) {
  std::vector<std::string> values(axes.size());
  // Mixed radix with the last axis varying fastest: for axes of sizes 2 and 3, index 4 gives
  // last-axis value 4 % 3 = 1 and first-axis value (4 / 3) % 2 = 1.
  for (std::size_t i = axes.size(); i-- > 0;) {
    const std::size_t size = axes[i].values.size();
    values[i] = axes[i].values[index % size];
    index /= size;
  }
  return values;
}

}  // namespace linkwright
