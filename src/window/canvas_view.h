#pragma once

#include <QFrame>
#include <memory>

#include "raster/raster_canvas.h"

namespace linkwright {

// A picture area of the window: a 2-pixel sunken border around a retained
// raster canvas, which the plots draw on and this widget shows.
class CanvasView : public QFrame {
  Q_OBJECT

 public:
  // The outer size in twips, border included; the canvas gets the rest.
  CanvasView(int widthTwips, int heightTwips, QWidget* parent = nullptr);
  ~CanvasView() override;

  RasterCanvas& canvas() { return *canvas_; }
  const RasterCanvas& canvas() const { return *canvas_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<RasterCanvas> canvas_;
};

}  // namespace linkwright
