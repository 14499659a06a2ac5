#pragma once

#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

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

// Where a floating panel that wants `wanted` and needs at least `least`
// goes in `available`, clear of `keepClear` (the Run button and the results,
// on screen): in the band right of, below, left of or above it that gives
// the panel the most room, at the band's outer edge, overlapping none of
// `taken` (other floating panels). None when no band holds it: the panel
// should dock instead.
std::optional<QRect> floatingPanelRect(QSize wanted, QSize least, QRect available, QRect keepClear,
                                       const std::vector<QRect>& taken);

}  // namespace linkwright
