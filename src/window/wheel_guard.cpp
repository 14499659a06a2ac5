#include "window/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace linkwright {

void WheelGuard::guardControlsOf(QWidget& root) {
  auto* guard = new WheelGuard(&root);
  for (QWidget* control : root.findChildren<QWidget*>()) {
    if (qobject_cast<QAbstractSlider*>(control) == nullptr &&
        qobject_cast<QComboBox*>(control) == nullptr &&
        qobject_cast<QAbstractSpinBox*>(control) == nullptr) {
      continue;
    }
    // Not WheelFocus: a wheel turned over the control must not choose it.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(guard);
  }
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return false;
  auto* control = qobject_cast<QWidget*>(watched);
  if (control == nullptr || control->hasFocus()) return false;
  // Ignored and kept from the control, the event goes on to the parents: the
  // scroll area around the form scrolls.
  event->ignore();
  return true;
}

}  // namespace linkwright
