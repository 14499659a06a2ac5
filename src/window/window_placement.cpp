#include "window/window_placement.h"

#include <algorithm>

namespace linkwright {

QRect openingGeometry(QSize wanted, QPoint topLeft, QRect available, QSize frame) {
  const QSize room = available.size() - frame;
  const QSize size(std::clamp(wanted.width(), 1, std::max(1, room.width())),
                   std::clamp(wanted.height(), 1, std::max(1, room.height())));
  // The frame's top left corner; the client lies inside it.
  const int left = std::clamp(topLeft.x(), available.left(),
                              available.right() + 1 - size.width() - frame.width());
  const int top = std::clamp(topLeft.y(), available.top(),
                             available.bottom() + 1 - size.height() - frame.height());
  return QRect(QPoint(std::max(left, available.left()) + frame.width() / 2,
                      std::max(top, available.top()) + frame.height() - frame.width() / 2),
               size);
}

std::optional<QRect> grownForPanel(QRect frameRect, int extraWidth, QRect available) {
  if (frameRect.width() + extraWidth > available.width()) return std::nullopt;
  QRect grown = frameRect.adjusted(0, 0, extraWidth, 0);
  if (grown.right() > available.right()) grown.moveRight(available.right());
  if (grown.left() < available.left()) grown.moveLeft(available.left());
  return grown;
}

}  // namespace linkwright
