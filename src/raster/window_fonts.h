#pragma once

#include <QFont>

namespace linkwright {

// The window's faces: "MS Sans Serif" where it exists, otherwise the
// platform's sans-serif face, at the given size in points.
QFont windowFont(qreal points, bool bold = false);

// The standard font of every control without a font of its own.
QFont standardFont();

}  // namespace linkwright
