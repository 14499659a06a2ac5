#include "scenario/entry_suggestion.h"

#include "scenario/setting_registry.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace linkwright {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

char folded(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t substitution = diagonal + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::size_t foldedEditDistance(std::string_view a, std::string_view b) {
  return editDistance(a, b);
}

std::string_view nearestSettingName(std::string_view text) {
  // The distance table stays small however long the text.
  const std::string_view core = trimmed(text).substr(0, 64);
  std::string_view best;
  std::size_t bestDistance = 0;
  for (const SettingInfo& info : allSettings()) {
    const std::size_t distance = editDistance(info.name, core);
    if (best.empty() || distance < bestDistance) {
      best = info.name;
      bestDistance = distance;
    }
  }
  return best;
}

bool matchesEntryLoosely(std::string_view entry, std::string_view text) {
  const std::string_view core = trimmed(text);
  return core.size() == entry.size() && editDistance(entry, core) == 0;
}

std::optional<std::size_t> closestEntry(Catalogue catalogue, std::string_view text) {
  // Texts far longer than any entry are not typos of one; this also keeps
  // the distance table small.
  const std::string_view core = trimmed(text);
  if (core.empty() || core.size() > 64) return std::nullopt;
  std::optional<std::size_t> best;
  std::size_t bestDistance = 0;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const std::size_t distance = editDistance(catalogue[i].text, core);
    if (!best || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  // About one edit in four characters still reads as the same word.
  if (!best || bestDistance > std::max<std::size_t>(1, catalogue[*best].text.size() / 4)) {
    return std::nullopt;
  }
  return best;
}

std::string entriesAndSuggestion(Catalogue catalogue, std::string_view text) {
  std::string result = "entries: ";
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    if (i > 0) result += ", ";
    result += catalogue[i].text;
  }
  if (const auto closest = closestEntry(catalogue, text)) {
    result += "; did you mean \"" + std::string(catalogue[*closest].text) + "\"?";
  }
  return result;
}

}  // namespace linkwright
