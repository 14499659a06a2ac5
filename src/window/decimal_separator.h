#pragma once

#include <QLocale>

namespace linkwright {

// The locale's decimal separator as the one character the number texts take;
// '.' when the locale's separator is not a single ASCII character.
char decimalSeparatorOf(const QLocale& locale = QLocale());

}  // namespace linkwright
