#include "window/canvas_view.h"

#include <QColor>
#include <QPainter>

#include "raster/window_fonts.h"
#include "window/twips.h"

namespace linkwright {

CanvasView::CanvasView(int widthTwips, int heightTwips, QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kCanvasBorderPixels);
  setFixedSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
  // Drawn at the screen's pixel ratio: sharper on high-DPI screens, same size.
  canvas_ = std::make_unique<RasterCanvas>(static_cast<float>(widthTwips - 2 * kCanvasBorderTwips),
                                           static_cast<float>(heightTwips - 2 * kCanvasBorderTwips),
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
  painter.drawImage(contentsRect().topLeft(), held_.isNull() ? canvas_->image() : held_);
  if (staleNote_.isEmpty()) return;
  painter.fillRect(contentsRect(), QColor(255, 255, 255, 150));
  painter.setPen(QColor(96, 96, 96));
  painter.drawText(contentsRect().adjusted(0, 2, -6, 0), Qt::AlignRight | Qt::AlignTop, staleNote_);
}

void CanvasView::holdPicture(bool held) {
  if (held) {
    // A shared copy: the drawing thread's first write detaches its own.
    held_ = canvas_->image();
    canvas_->setChangeHook({});
    return;
  }
  held_ = QImage();
  canvas_->setChangeHook([this] { update(); });
  update();
}

void CanvasView::setStaleNote(const QString& note) {
  if (note == staleNote_) return;
  staleNote_ = note;
  update();
}

}  // namespace linkwright
