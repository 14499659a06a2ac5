/*
 * Reduces a locale's decimal point to one ASCII character, giving '.' for any other separator.
 */
#include "window/decimal_separator.h"

#include <QString>

namespace linkwright {

char decimalSeparatorOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  if (point.size() != 1 || point.at(0).unicode() > 0x7f) return '.';
  return point.at(0).toLatin1();
}

}  // namespace linkwright
