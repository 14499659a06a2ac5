/*
 * Suggests what a mistyped setting name or list entry meant, by folded edit distance over the text
 * with surrounding spaces and tabs trimmed. Every search keeps the first candidate with the
 * smallest distance, since only a strictly smaller distance replaces it. closestEntry names an
 * entry only when it is within about a quarter of that entry's length, and entriesAndSuggestion
 * lists a catalogue and appends that suggestion.
 */
#include "scenario/entry_suggestion.h"

#include "base/edit_distance.h"
#include "scenario/setting_registry.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace linkwright {

namespace {

// Only spaces and tabs are trimmed; a newline or other whitespace stays part of the text and
// counts as an edit.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// Returns an empty view only when allSettings() is empty; otherwise some setting is always named,
// however far off.
std::string_view nearestSettingName(std::string_view text) {
  // The distance table stays small however long the text.
  const std::string_view core = trimmed(text).substr(0, 64);
  std::string_view best;
  std::size_t bestDistance = 0;
  for (const SettingInfo& info : allSettings()) {
    const std::size_t distance = foldedEditDistance(info.name, core);
    if (best.empty() || distance < bestDistance) {
      best = info.name;
      bestDistance = distance;
    }
  }
  return best;
}

bool matchesEntryLoosely(std::string_view entry, std::string_view text) {
  const std::string_view core = trimmed(text);
  // The size check comes first, so the distance is computed only for texts of the entry's length.
  return core.size() == entry.size() && foldedEditDistance(entry, core) == 0;
}

std::optional<std::size_t> closestEntry(Catalogue catalogue, std::string_view text) {
  // Texts far longer than any entry are not typos of one; this also keeps
  // the distance table small.
  const std::string_view core = trimmed(text);
  // An empty or blank text gets no suggestion, rather than the shortest entry.
  if (core.empty() || core.size() > 64) return std::nullopt;
  std::optional<std::size_t> best;
  std::size_t bestDistance = 0;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const std::size_t distance = foldedEditDistance(catalogue[i].text, core);
    if (!best || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  // About one edit in four characters still reads as the same word.
  if (!best || bestDistance > std::max<std::size_t>(1, catalogue[*best].text.size() / 4)) {
    // With "Cable Modem" (11 characters) up to 11/4 = 2 edits pass; with "T1", 2/4 = 0 is raised
    // to 1. An empty catalogue leaves best unset and also lands here.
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
  // The suggestion is added only when closestEntry judges it close enough.
  if (const auto closest = closestEntry(catalogue, text)) {
    result += "; did you mean \"" + std::string(catalogue[*closest].text) + "\"?";
  }
  return result;
}

}  // namespace linkwright
