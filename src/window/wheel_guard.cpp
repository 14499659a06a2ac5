#include "window/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

namespace linkwright {

namespace {

bool wheelControl(const QWidget* widget) {
  return qobject_cast<const QAbstractSlider*>(widget) != nullptr ||
         qobject_cast<const QComboBox*>(widget) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

}  // namespace

void WheelGuard::guardControlsOf(QWidget& root) {
  auto* guard = new WheelGuard(&root);
  for (QWidget* control : root.findChildren<QWidget*>()) {
    if (!wheelControl(control)) continue;
    // Not WheelFocus: a wheel turned over the control must not choose it.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(guard);
    // The edit field of a list or a spin box lies over it and sees the wheel
    // first.
    for (QLineEdit* edit : control->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
      edit->installEventFilter(guard);
  }
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  QWidget* control = wheelControl(widget) ? widget : widget->parentWidget();
  if (control->hasFocus()) {
    if (control == widget) return false;
    // Over its edit field: the chosen control takes it.
    QCoreApplication::sendEvent(control, event);
    return true;
  }
  // Kept from the control and given to the scroll area around it, which
  // scrolls; outside one it does nothing.
  for (QWidget* above = control->parentWidget(); above != nullptr; above = above->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
      QCoreApplication::sendEvent(area->viewport(), event);
      break;
    }
  }
  return true;
}

}  // namespace linkwright
