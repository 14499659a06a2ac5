#pragma once

#include <QRect>
#include <QSize>
#include <optional>

namespace linkwright {

// Where the window opens: `wanted` (the client size that shows the form
// whole) at `topLeft`, both shrunk and moved so the frame, `frame` larger
// than the client on each axis, lies inside `available` (the screen's
// available area, in device-independent pixels, so any scale factor is
// covered). Returns the client rectangle.
QRect openingGeometry(QSize wanted, QPoint topLeft, QRect available, QSize frame);

// The frame rectangle of a window `frameRect` grown by `extraWidth` to make
// room for a panel, moved left if it would leave `available`; none when the
// screen is too narrow, and the panel should float instead.
std::optional<QRect> grownForPanel(QRect frameRect, int extraWidth, QRect available);

}  // namespace linkwright
