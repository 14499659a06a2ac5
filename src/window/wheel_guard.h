#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace linkwright {

// Keeps the mouse wheel from changing a control that the user has not
// chosen: a slider, scroll bar, list or spin box takes the wheel only while
// it has the focus; otherwise the wheel goes to the scroll area that holds
// it, so it scrolls the form instead of changing the setting under the
// pointer.
class WheelGuard : public QObject {
  Q_OBJECT

 public:
  // Guards every such control under `root` (found now): each takes the focus
  // by a click or Tab as well as the wheel's, and the guard is a child of
  // `root`.
  static void guardControlsOf(QWidget& root);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WheelGuard(QObject* parent) : QObject(parent) {}
};

}  // namespace linkwright
