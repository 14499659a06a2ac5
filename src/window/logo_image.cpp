/*
 * Paints the logo into a pixmap sized for the given device pixel ratio, on a white fill covered by
 * a vertical blue gradient. Over it go a wavy trace, a short red and green dip, and the name in
 * white across the lower part, all in logical coordinates.
 */
#include "window/logo_image.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <cmath>

#include "raster/window_fonts.h"

namespace linkwright {

QPixmap logoImage(qreal devicePixelRatio) {
  // Rounded up so the logical size is always covered. For example, a ratio of 1.25 gives 160 x 80
  // device pixels, and 1.5 gives 192 x 96.
  QPixmap pixmap(static_cast<int>(std::ceil(kLogoWidth * devicePixelRatio)),
                 static_cast<int>(std::ceil(kLogoHeight * devicePixelRatio)));
  // With the ratio set, the painter works in 128 x 64 logical units whatever the device size.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::white);

  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, kLogoHeight);
  sky.setColorAt(0.0, QColor(16, 52, 96));
  sky.setColorAt(1.0, QColor(28, 104, 150));
  painter.fillRect(QRectF(0, 0, kLogoWidth, kLogoHeight), sky);

  // A delay trace with one lost packet dipping off it, in the plot colours.
  QPainterPath trace;
  constexpr int kPoints = 16;
  for (int i = 0; i <= kPoints; ++i) {
    // Seventeen points from x = 6 to x = 122, each 7.25 px apart with the 128 px width.
    const double x = 6.0 + i * (kLogoWidth - 12.0) / kPoints;
    // The two waves keep y within 7 px of 22, above the text band that starts at y = 34.
    const double y = 22.0 - 5.0 * std::sin(i * 0.9) - 2.0 * std::cos(i * 2.3);
    if (i == 0) {
      trace.moveTo(x, y);
    } else {
      trace.lineTo(x, y);
    }
  }
  painter.setPen(QPen(QColor(0, 255, 255), 1.5));
  painter.drawPath(trace);
  painter.setPen(QPen(QColor(255, 80, 80), 1.5));
  // The dip leaves the trace at x = 82 and returns at x = 94, reaching y = 34, the top of the text
  // band.
  painter.drawLine(QPointF(82, 20), QPointF(88, 34));
  painter.setPen(QPen(QColor(0, 255, 0), 1.5));
  painter.drawLine(QPointF(88, 34), QPointF(94, 19));

  QFont font = windowFont(11, true);
  font.setPixelSize(17);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(0, 34, kLogoWidth, 26), Qt::AlignCenter, QStringLiteral("Linkwright"));
  // Painting ends here, before the pixmap is returned while the painter is still in scope.
  painter.end();
  return pixmap;
}

}  // namespace linkwright
