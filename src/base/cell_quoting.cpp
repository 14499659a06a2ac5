/*
 * Quotes text for CSV and JSON output. csvCell doubles embedded quotes and wraps the cell only
 * when needed, so a"b becomes "a""b". jsonString escapes quotes, backslashes and control bytes and
 * passes all other bytes unchanged.
 */
#include "base/cell_quoting.h"

#include <cstdio>

namespace linkwright {

std::string csvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace linkwright
