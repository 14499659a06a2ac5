#include "window/canvas_view.h"

#include <QPainter>

#include "window/twips.h"
#include "window/window_fonts.h"

namespace linkwright {

CanvasView::CanvasView(int widthTwips, int heightTwips, QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kBorderPixels);
  setFixedSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
  constexpr int kBorderTwips = 2 * kBorderPixels * kTwipsPerPixel;
  // Drawn at the screen's pixel ratio: sharper on high-DPI screens, same size.
  canvas_ = std::make_unique<RasterCanvas>(static_cast<float>(widthTwips - kBorderTwips),
                                           static_cast<float>(heightTwips - kBorderTwips),
                                           devicePixelRatioF());
  // Plot labels are in the window's standard font.
  canvas_->setFont(standardFont());
  canvas_->setChangeHook([this] { update(); });
}

CanvasView::~CanvasView() {
  canvas_->setChangeHook({});
}

void CanvasView::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.drawImage(contentsRect().topLeft(), canvas_->image());
}

}  // namespace linkwright
