#pragma once

#include <QFrame>
#include <QImage>
#include <QString>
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
  // Greys the shown plot under a note (e.g. "from run 3") while it is stale;
  // an empty note shows the plot as it is. The canvas itself is untouched.
  void setStaleNote(const QString& note);
  const QString& staleNote() const { return staleNote_; }
  // While a run on another thread draws on the canvas, the widget shows the
  // picture as it was and takes no change hook; released, it shows the new.
  void holdPicture(bool held);
  const RasterCanvas& canvas() const { return *canvas_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<RasterCanvas> canvas_;
  QString staleNote_;
  QImage held_;  // null unless held
};

}  // namespace linkwright
