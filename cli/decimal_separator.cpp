#include "decimal_separator.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace linkwright {

namespace {

const char* numericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

}  // namespace

char environmentDecimalSeparator() {
  const char* name = numericLocaleName();
  if (name == nullptr) return '.';
  locale_t locale = newlocale(LC_NUMERIC_MASK, name, nullptr);
  if (locale == nullptr) return '.';
  char separator = '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  // A multi-byte separator cannot stand in the one character the texts keep
  // for it; a digit or a blank would make the numbers unreadable.
  if (radix != nullptr && std::strlen(radix) == 1 && radix[0] > ' ' && radix[0] < 0x7f &&
      (radix[0] < '0' || radix[0] > '9')) {
    separator = radix[0];
  }
  freelocale(locale);
  return separator;
}

}  // namespace linkwright
