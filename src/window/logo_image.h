#pragma once

#include <QPixmap>

namespace linkwright {

inline constexpr int kLogoWidth = 128;
inline constexpr int kLogoHeight = 64;

// The picture in the window's top-right corner: the tool's name over a
// stylised packet trace, 128 x 64 logical pixels, drawn at the given device
// pixel ratio so it stays sharp on high-DPI screens.
QPixmap logoImage(qreal devicePixelRatio = 1.0);

}  // namespace linkwright
