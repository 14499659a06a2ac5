#include "raster/raster_canvas.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/run_error.h"
#include "output/number_text.h"
#include "base/file_writing.h"

namespace linkwright {

namespace {

constexpr QRgb kForeground = qRgb(0, 0, 0);
constexpr QRgb kBackground = qRgb(255, 255, 255);

QRgb toQRgb(Rgb colour) {
  return qRgb(colour.red, colour.green, colour.blue);
}

int devicePixels(float twips, double pixelsPerTwip) {
  const double pixels = static_cast<double>(twips) * pixelsPerTwip;
  // Allow for the rounding of twips that are a whole number of pixels.
  if (!(pixels > 1e-6)) return 0;
  return static_cast<int>(std::ceil(pixels - 1e-6));
}

QFont defaultFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8);
  return font;
}

// Cuts the segment a + t (b - a), 0 <= t <= 1, to the box [0, w] x [0, h];
// false when nothing of it lies in the box. An end cut at an edge takes the
// edge's coordinate exactly: with the far ends a lost packet or an absurd
// delay gives, a + t (b - a) alone would cancel away all precision.
bool clipToBox(double& ax, double& ay, double& bx, double& by, double w, double h) {
  const double dx = bx - ax;
  const double dy = by - ay;
  // Each edge as p * t <= q, with the coordinate it fixes.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax, w - ax, ay, h - ay};
  const double edge[4] = {0, w, 0, h};
  double enter = 0;
  double leave = 1;
  int enterEdge = -1;
  int leaveEdge = -1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > leave) return false;
      if (t > enter) {
        enter = t;
        enterEdge = i;
      }
    } else {
      if (t < enter) return false;
      if (t < leave) {
        leave = t;
        leaveEdge = i;
      }
    }
  }
  const auto cut = [&](int edgeIndex, double t, double& x, double& y) {
    if (edgeIndex < 2) {
      x = edge[edgeIndex];
      y = ay + t * dy;
    } else {
      x = ax + t * dx;
      y = edge[edgeIndex];
    }
  };
  // b first: both cuts read the original a.
  if (leaveEdge >= 0) cut(leaveEdge, leave, bx, by);
  if (enterEdge >= 0) cut(enterEdge, enter, ax, ay);
  // Rounding can still stray a little outside when both extents are huge.
  ax = std::clamp(ax, 0.0, w);
  bx = std::clamp(bx, 0.0, w);
  ay = std::clamp(ay, 0.0, h);
  by = std::clamp(by, 0.0, h);
  return true;
}

}  // namespace

RasterCanvas::RasterCanvas(float widthTwips, float heightTwips, qreal devicePixelRatio)
    : widthTwips_(widthTwips),
      heightTwips_(heightTwips),
      pixelsPerTwip_(devicePixelRatio / static_cast<double>(kTwipsPerPixel)),
      image_(devicePixels(widthTwips, pixelsPerTwip_), devicePixels(heightTwips, pixelsPerTwip_),
             QImage::Format_RGB32) {
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(kBackground);
  setFont(defaultFont());
}

void RasterCanvas::setFont(const QFont& font) {
  font_ = font;
  // Measured on a plain image: the spacing in logical pixels.
  const QImage reference(1, 1, QImage::Format_RGB32);
  lineHeightTwips_ =
      static_cast<float>(QFontMetricsF(font_, &reference).lineSpacing()) * kTwipsPerPixel;
}

void RasterCanvas::setChangeHook(std::function<void()> hook) {
  changeHook_ = std::move(hook);
  hookArmed_ = true;
}

void RasterCanvas::changed() {
  if (hookArmed_ && changeHook_) {
    hookArmed_ = false;
    changeHook_();
  }
}

const QImage& RasterCanvas::image() const {
  hookArmed_ = true;
  return image_;
}

void RasterCanvas::savePng(const std::string& path) const {
  // Encoded in memory first, so that the file is written whole or not at all.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image_.save(&buffer, "PNG")) {
    throw RunError(RunErrorKind::kFileError, "", path, "the PNG image could not be encoded");
  }
  const int error = replaceFileContents(
      path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
  if (error != 0) throw RunError(RunErrorKind::kFileError, "", path, fileErrorReason(error));
}

void RasterCanvas::clear() {
  image_.fill(kBackground);
  textX_ = 0;
  textY_ = 0;
  changed();
}

void RasterCanvas::drawLine(float x1, float y1, float x2, float y2, Rgb colour) {
  rasterLine(x1, y1, x2, y2, toQRgb(colour));
}

void RasterCanvas::drawLine(float x1, float y1, float x2, float y2) {
  rasterLine(x1, y1, x2, y2, kForeground);
}

void RasterCanvas::setPoint(float x, float y) {
  const double px = std::floor(static_cast<double>(x) * pixelsPerTwip_);
  const double py = std::floor(static_cast<double>(y) * pixelsPerTwip_);
  if (px >= 0 && py >= 0 && px < image_.width() && py < image_.height()) {
    plot(static_cast<int>(px), static_cast<int>(py), kForeground);
    changed();
  }
  textX_ = x;
  textY_ = y;
}

void RasterCanvas::printNumber(double value) {
  if (!image_.isNull()) {
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(QColor(kForeground));
    // The text position is the text's top-left; drawText wants its baseline.
    const QFontMetricsF metrics(font_, &image_);
    const QPointF baseline(static_cast<double>(textX_ / kTwipsPerPixel),
                           static_cast<double>(textY_ / kTwipsPerPixel) + metrics.ascent());
    painter.drawText(baseline, QString::fromStdString(numberText(value, '.')));
    changed();
  }
  textX_ = 0;
  textY_ += lineHeightTwips_;
}

void RasterCanvas::plot(int x, int y, QRgb colour) {
  reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = colour;
}

void RasterCanvas::rasterLine(float x1, float y1, float x2, float y2, QRgb colour) {
  const int width = image_.width();
  const int height = image_.height();
  double ax = static_cast<double>(x1) * pixelsPerTwip_;
  double ay = static_cast<double>(y1) * pixelsPerTwip_;
  double bx = static_cast<double>(x2) * pixelsPerTwip_;
  double by = static_cast<double>(y2) * pixelsPerTwip_;
  if (width == 0 || height == 0) return;
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) {
    return;
  }
  // Clipping first keeps far-off ends (a lost packet lies some thousand
  // pixels below the plot) cheap and inside int range. Most lines lie
  // inside and need none.
  const bool inside = ax >= 0 && bx >= 0 && ay >= 0 && by >= 0 && ax <= width && bx <= width &&
                      ay <= height && by <= height;
  if (!inside && !clipToBox(ax, ay, bx, by, width, height)) return;

  // Pixel n covers [n, n + 1): a point on the right or bottom edge falls
  // outside and is dropped by the bounds test below.
  int x = static_cast<int>(std::floor(ax));
  int y = static_cast<int>(std::floor(ay));
  const int xEnd = static_cast<int>(std::floor(bx));
  const int yEnd = static_cast<int>(std::floor(by));

  uchar* const bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  const auto put = [&](int px, int py) {
    if (static_cast<unsigned>(px) < static_cast<unsigned>(width) &&
        static_cast<unsigned>(py) < static_cast<unsigned>(height)) {
      reinterpret_cast<QRgb*>(bits + py * stride)[px] = colour;
    }
  };

  const int dx = std::abs(xEnd - x);
  const int dy = -std::abs(yEnd - y);
  const int stepX = x < xEnd ? 1 : -1;
  const int stepY = y < yEnd ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    put(x, y);
    if (x == xEnd && y == yEnd) break;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y += stepY;
    }
  }
  changed();
}

}  // namespace linkwright
