/*
 * Turns option texts into values. wholeNumber and readPlainNumber do the parsing, and each read*
 * reader adds its own option's range on top of one of them; every reader gives nothing when the
 * text breaks the rule. writablePlace checks that a file can be written before anything runs.
 * figureList splits a --figures text into catalogue indices and fills error with the first fault
 * it finds.
 */
#include "option_values.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "base/message_text.h"
#include "run/figure_catalogue.h"
#include "study/precision_target.h"

namespace linkwright {

std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  // The digit check runs before from_chars, so only ASCII digits pass: no sign, no space and no
  // empty text.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value above the uint64_t range makes from_chars report an error, so it gives nothing rather
  // than a wrapped number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> readRuns(std::string_view text) {
  const auto runs = wholeNumber(text);
  // The upper bound keeps the cast to int64_t from wrapping; 0 is refused, so at least one run is
  // always asked for.
  if (!runs || *runs < 1 || *runs > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(*runs);
}

std::optional<double> readPlainNumber(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Needing a digit first refuses a sign, a leading dot, "inf" and "nan", all of which from_chars
  // would read: ".5" gives nothing, while "0.5" gives 0.5.
  const bool plain = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) != 0);
  // Trailing text stops the parse early, so "5ms" gives nothing.
  if (!plain || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> readRtpPort(std::string_view text) {
  const auto port = wholeNumber(text);
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(*port);
}

std::optional<double> readBaseDelay(std::string_view text) {
  const auto delay = readPlainNumber(text);
  // No lower bound is needed here, because readPlainNumber already refuses a sign, so 0 is the
  // least delay.
  if (!delay || *delay > 1e9) return std::nullopt;
  return delay;
}

std::optional<double> readVoiceShare(std::string_view text) {
  const auto share = readPlainNumber(text);
  // "0" is refused and "100" is kept.
  if (!share || !(*share > 0) || *share > 100) return std::nullopt;
  return share;
}

std::optional<double> readErlangs(std::string_view text) {
  // The recursion walks every circuit: the bound keeps that short.
  const auto erlangs = readPlainNumber(text);
  // 0 erlangs is accepted; only the upper end is bounded.
  if (!erlangs || *erlangs > 100000) return std::nullopt;
  return erlangs;
}

std::optional<double> readBlocking(std::string_view text) {
  const auto blocking = readPlainNumber(text);
  // Both ends are open: "0" and "100" are refused, and "99.9" is kept.
  if (!blocking || !(*blocking > 0) || !(*blocking < 100)) return std::nullopt;
  return blocking;
}

// Unlike readPlainNumber, a leading "-" or "." is parsed here; negatives, "-0" and "inf" are then
// refused by the later checks, while ".5" gives 0.5.
std::optional<double> positiveNumber(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) ||
      !(value > 0)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> readMaxRuns(std::string_view text) {
  const auto runs = wholeNumber(text);
  // A value of 1 is refused, so there are at least two runs, up to kMostMaxRuns.
  if (!runs || *runs < 2 || *runs > static_cast<std::uint64_t>(kMostMaxRuns)) return std::nullopt;
  return static_cast<std::int64_t>(*runs);
}

bool writablePlace(const std::string& file) {
  // An existing path is judged by its own write permission alone; a new name needs its parent to
  // be writable and to be a directory.
  if (access(file.c_str(), F_OK) == 0) return access(file.c_str(), W_OK) == 0;
  std::filesystem::path directory = std::filesystem::path(file).parent_path();
  // A bare name such as "out.csv" has no parent, so the working directory is checked instead.
  if (directory.empty()) directory = ".";
  return access(directory.c_str(), W_OK) == 0 && std::filesystem::is_directory(directory);
}

std::vector<std::size_t> figureList(const std::string& text, std::string& error) {
  std::vector<std::size_t> figures;
  std::size_t start = 0;
  while (true) {
    // find gives npos after the last key, and min turns that into text.size(), so the last key
    // runs to the end and the loop stops on it: "a,b" yields "a" and then "b".
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string key = text.substr(start, comma - start);
    const FigureInfo* figure = findFigure(key);
    // This is checked before the lookup result, so "a,,b", a trailing comma or an empty text
    // report the expected form rather than an unknown figure.
    if (key.empty()) {
      error = "figure keys separated by commas, not " + quotedForMessage(text);
      return {};
    }
    if (figure == nullptr) {
      error = "no figure is called " + quotedForMessage(key) + " (in " + quotedForMessage(text) +
              "); the nearest is " + std::string(nearestFigureKey(key));
      return {};
    }
    // Duplicates are compared by catalogue index, not by the key text.
    if (std::find(figures.begin(), figures.end(), figureIndex(*figure)) != figures.end()) {
      error = quotedForMessage(key) + " is named twice in " + quotedForMessage(text);
      return {};
    }
    figures.push_back(figureIndex(*figure));
    if (comma == text.size()) return figures;
    start = comma + 1;
  }
}

}  // namespace linkwright
