#include "raster/window_fonts.h"

#include <QStringList>

namespace linkwright {

QFont windowFont(qreal points, bool bold) {
  QFont font;
  font.setFamilies(QStringList{QStringLiteral("MS Sans Serif")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// The layout's label widths were made for a narrow 8-point face; the common
// sans-serif faces are wider, so the standard font is a little smaller and
// tighter, which lets every label fit or wrap within its own box.
QFont standardFont() {
  QFont font = windowFont(7.5);
  font.setLetterSpacing(QFont::PercentageSpacing, 93);
  return font;
}

}  // namespace linkwright
