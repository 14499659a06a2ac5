/*
 * Works out window and floating-panel rectangles from screen geometry alone, with no shared state:
 * the opening size and position clamped to the available area, a window widened for a docked
 * panel, and a free band around a kept-clear area for a floating panel. Each function takes
 * rectangles and sizes and returns a rectangle, or none when nothing fits.
 */
#include "window/window_placement.h"

#include <algorithm>

namespace linkwright {

QRect openingGeometry(QSize wanted, QPoint topLeft, QRect available, QSize frame) {
  const QSize room = available.size() - frame;
  // Each side is kept at 1 or more even when the frame alone is larger than the available area.
  const QSize size(std::clamp(wanted.width(), 1, std::max(1, room.width())),
                   std::clamp(wanted.height(), 1, std::max(1, room.height())));
  // The frame's top left corner; the client lies inside it.
  const int left = std::clamp(topLeft.x(), available.left(),
                              available.right() + 1 - size.width() - frame.width());
  const int top = std::clamp(topLeft.y(), available.top(),
                             available.bottom() + 1 - size.height() - frame.height());
  // The client lies frame.width()/2 in from the frame's left and frame.height() minus that below
  // its top. The side and bottom borders are taken as equal and the rest of the extra height as
  // the title bar; for example, a 16×40 frame puts the client 8 right and 32 down.
  return QRect(QPoint(std::max(left, available.left()) + frame.width() / 2,
                      std::max(top, available.top()) + frame.height() - frame.width() / 2),
               size);
}

std::optional<QRect> grownForPanel(QRect frameRect, int extraWidth, QRect available) {
  if (frameRect.width() + extraWidth > available.width()) return std::nullopt;
  QRect grown = frameRect.adjusted(0, 0, extraWidth, 0);
  // For example, a frame 800 wide at x=1200 grown by 300 on a screen 0..1919 would end at 2299, so
  // it is moved to start at 820.
  if (grown.right() > available.right()) grown.moveRight(available.right());
  if (grown.left() < available.left()) grown.moveLeft(available.left());
  return grown;
}

std::optional<QRect> floatingPanelRect(QSize wanted, QSize least, QRect available, QRect keepClear,
                                       const std::vector<QRect>& taken) {
  // Only the visible part of keepClear counts; if none of it is visible, the two screen-corner
  // bands are used.
  const QRect clear = keepClear.intersected(available);
  // Each band and the corner of it the panel keeps to: away from the kept
  // area, at the screen's edge. Nothing to keep clear: the screen's corners.
  struct Band {
    QRect room;
    Qt::Corner corner;
  };
  std::vector<Band> bands{{available, Qt::TopRightCorner}, {available, Qt::TopLeftCorner}};
  if (!clear.isEmpty()) {
    bands = {
        {QRect(QPoint(clear.right() + 1, available.top()), available.bottomRight()),
         Qt::TopRightCorner},
        {QRect(QPoint(available.left(), clear.bottom() + 1), available.bottomRight()),
         Qt::BottomRightCorner},
        {QRect(available.topLeft(), QPoint(clear.left() - 1, available.bottom())),
         Qt::TopLeftCorner},
        {QRect(available.topLeft(), QPoint(available.right(), clear.top() - 1)),
         Qt::TopRightCorner},
    };
  }
  std::optional<QRect> best;
  for (const Band& band : bands) {
    // A band smaller than least is skipped, and the panel shrinks to fit any band it can use.
    if (band.room.width() < least.width() || band.room.height() < least.height()) continue;
    QRect place(QPoint(), wanted.boundedTo(band.room.size()));
    switch (band.corner) {
      case Qt::TopRightCorner:
        place.moveTopRight(band.room.topRight());
        break;
      case Qt::BottomRightCorner:
        place.moveBottomRight(band.room.bottomRight());
        break;
      default:
        place.moveTopLeft(band.room.topLeft());
        break;
    }
    if (std::any_of(taken.begin(), taken.end(),
                    [&place](const QRect& other) { return other.intersects(place); })) {
      continue;
    }
    const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    // Strictly greater area means ties keep the earlier band, so the order of bands decides ties.
    if (!best || area(place) > area(*best)) best = place;
  }
  return best;
}

}  // namespace linkwright
