/*
 * Finds the index of the first catalogue entry whose text matches exactly, and tells whether a LAN
 * type's text contains "Hub".
 */
#include "scenario/catalogue.h"

namespace linkwright {

std::optional<std::size_t> findEntry(Catalogue catalogue, std::string_view text) {
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    if (catalogue[i].text == text) return i;
  }
  return std::nullopt;
}

bool isHub(std::string_view lanTypeText) {
  return lanTypeText.find("Hub") != std::string_view::npos;
}

}  // namespace linkwright
