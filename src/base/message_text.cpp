/*
 * Quotes a text for a one-line message, escaping control bytes and cutting it after
 * kShownTextCharacters UTF-8 characters, which are counted by skipping continuation bytes.
 */
#include "base/message_text.h"

#include <algorithm>
#include <cstdio>

namespace linkwright {

namespace {

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A control character would break the one-line message or drive the terminal.
void appendShown(std::string& shown, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\n') {
    shown += "\\n";
  } else if (c == '\t') {
    shown += "\\t";
  } else if (c == '\r') {
    shown += "\\r";
  } else if (byte < 0x20 || byte == 0x7f) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
    shown += escaped;
  } else {
    shown += c;
  }
}

}  // namespace

std::string quotedForMessage(std::string_view text) {
  std::string shown = "\"";
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Only lead bytes are counted, so a multibyte character is never split: all its bytes are
    // appended before the next lead byte is checked.
    if (!isContinuationByte(text[at])) {
      if (characters == kShownTextCharacters) {
        const auto total =
            std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); });
        // The total counts lead bytes over the whole text, so 100000 ASCII bytes gives "(100000
        // characters)".
        return shown + "...\" (" + std::to_string(total) + " characters)";
      }
      ++characters;
    }
    appendShown(shown, text[at]);
  }
  return shown + "\"";
}

}  // namespace linkwright
