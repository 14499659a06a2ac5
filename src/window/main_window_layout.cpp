// MainWindow: the window's size and place on its screen, its panels, and the layout kept between
// sessions.
#include "window/main_window.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>
#include <optional>
#include <vector>

#include "run/figure_catalogue.h"
#include "window/classic_form.h"
#include "window/twips.h"
#include "window/window_placement.h"

namespace linkwright {

namespace {

const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kStateKey = QStringLiteral("window/state");
// Title bar and borders, before the window manager has said: a guess that
// errs on the large side.
const QSize kFrameGuess(16, 40);

}  // namespace

QRect MainWindow::openingRect(const QRect& available) const {
  // Wide and tall enough for the form without scroll bars where the screen
  // allows; the scroll area, menu and status bar add their own room.
  const QSize wanted(
      std::max(form_->width() + 2 * scroll_->frameWidth(), scroll_->minimumWidth()) + 4,
      form_->height() + 2 * scroll_->frameWidth() + menuBar()->sizeHint().height() +
          statusBar()->sizeHint().height() + 4);
  const QPoint topLeft(twipsToPixels(ClassicForm::kLeftTwips),
                       twipsToPixels(ClassicForm::kTopTwips));
  return openingGeometry(wanted, topLeft, available, kFrameGuess);
}

void MainWindow::fitToScreen() {
  QScreen* shownOn = screen();
  if (shownOn == nullptr) return;
  const QRect available = shownOn->availableGeometry();
  // The form keeps its size beside the panels where the screen has room for
  // it; on a smaller screen it scrolls.
  const QSize formRoom(form_->width() + 2 * scroll_->frameWidth(),
                       form_->height() + 2 * scroll_->frameWidth());
  // Each way on its own: a screen too low for the form still keeps its
  // width, scrolling only up and down.
  const bool wide = formRoom.width() + kFrameGuess.width() <= available.width();
  const bool tall = formRoom.height() + kFrameGuess.height() + menuBar()->sizeHint().height() +
                        statusBar()->sizeHint().height() <=
                    available.height();
  scroll_->setMinimumSize(
      wide ? formRoom.width() + scroll_->verticalScrollBar()->sizeHint().width() * (tall ? 0 : 1)
           : 0,
      tall ? formRoom.height() : 0);
  // Beyond the form's own size the room goes to the panels.
  scroll_->setMaximumWidth(wide ? scroll_->minimumWidth() : QWIDGETSIZE_MAX);
  setGeometry(openingRect(available));
}

void MainWindow::placePanel(QDockWidget* dock, bool visible) {
  if (!visible || isFullScreen() || screen() == nullptr) return;
  if (dock->isFloating()) {
    // Where it was left, unless that now lies over the Run button, the
    // results or another floating panel: then it is placed afresh.
    if (!inTheWay(*dock)) return;
    dock->setFloating(false);
  }
  // The panel's room comes from a wider window, never from the form; a
  // screen without the room gets the panel floating beside the form.
  QWidget* panel = dock->widget();
  if (auto* scroll = qobject_cast<QScrollArea*>(panel); scroll != nullptr && scroll->widget())
    panel = scroll->widget();
  const int extra = std::max(panel->sizeHint().width(), dock->minimumSizeHint().width());
  const QRect available = screen()->availableGeometry();
  // Panels share the room right of the form; only what they lack is added.
  const int panelRoom =
      width() - std::max(scroll_->minimumWidth(), form_->width() + 2 * scroll_->frameWidth());
  const int growBy = std::max(0, extra - panelRoom);
  if (growBy == 0) return;
  // A maximised window keeps its size: what it lacks, the panel floats for.
  if (const std::optional<QRect> grown =
          isMaximized() ? std::nullopt : grownForPanel(frameGeometry(), growBy, available)) {
    const QRect client = geometry().adjusted(grown->left() - frameGeometry().left(), 0,
                                             grown->right() - frameGeometry().right(), 0);
    setGeometry(client);
    return;
  }
  // No room beside the form: the panel floats clear of the Run button and
  // the results; where the screen has no such room it stays docked, a tab
  // of a panel already there.
  std::vector<QRect> taken;
  for (QDockWidget* other : findChildren<QDockWidget*>()) {
    if (other != dock && other->isVisible() && other->isFloating())
      taken.push_back(other->frameGeometry());
  }
  const QSize least =
      dock->minimumSizeHint().grownBy(QMargins(0, 0, kFrameGuess.width(), kFrameGuess.height()));
  if (const std::optional<QRect> place = floatingPanelRect(
          QSize(extra, height()) + kFrameGuess, least, available, runAndResultsOnScreen(), taken)) {
    dock->setFloating(true);
    // The frame's guess is taken off, so the frame itself keeps to the place.
    dock->setGeometry(place->adjusted(kFrameGuess.width() / 2,
                                      kFrameGuess.height() - kFrameGuess.width() / 2,
                                      -kFrameGuess.width() / 2, -kFrameGuess.width() / 2));
    return;
  }
  for (QDockWidget* other : findChildren<QDockWidget*>()) {
    if (other != dock && other->isVisible() && !other->isFloating() &&
        dockWidgetArea(other) == dockWidgetArea(dock)) {
      tabifyDockWidget(other, dock);
      dock->raise();
      return;
    }
  }
  // Docked beside the form after all: the form scrolls rather than push the
  // window past the screen.
  scroll_->setMinimumWidth(0);
}

bool MainWindow::inTheWay(const QDockWidget& dock) const {
  const QRect frame = dock.frameGeometry();
  if (frame.intersects(runAndResultsOnScreen())) return true;
  for (const QDockWidget* other : findChildren<QDockWidget*>()) {
    if (other != &dock && other->isVisible() && other->isFloating() &&
        other->frameGeometry().intersects(frame)) {
      return true;
    }
  }
  return false;
}

QRect MainWindow::runAndResultsOnScreen() const {
  const QRect viewport(scroll_->viewport()->mapToGlobal(QPoint(0, 0)), scroll_->viewport()->size());
  std::vector<const QWidget*> kept{form_->findChild<QPushButton*>(QStringLiteral("Command1"))};
  for (const FigureInfo& info : fieldFigures()) {
    kept.push_back(form_->findChild<QLineEdit*>(QString::fromLatin1(info.key)));
  }
  QRect area;
  for (const QWidget* widget : kept) {
    if (widget == nullptr) continue;
    // Only what shows: a part scrolled out of sight may lie under a panel.
    area |= QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).intersected(viewport);
  }
  return area;
}

QDockWidget* MainWindow::addPanel(QWidget* panel, const QString& title, const QString& name) {
  auto* dock = new QDockWidget(title, this);
  dock->setObjectName(name);
  dock->setWidget(panel);
  addDockWidget(Qt::RightDockWidgetArea, dock);
  dock->hide();
  viewMenu_->addAction(dock->toggleViewAction());
  return dock;
}

void MainWindow::restoreLayout() {
  restoreLogChoice();
  QSettings settings;
  const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
  if (geometry.isEmpty() || !restoreGeometry(geometry)) fitToScreen();
  restoreState(settings.value(kStateKey).toByteArray());
}

void MainWindow::saveLayout() {
  QSettings settings;
  settings.setValue(kGeometryKey, saveGeometry());
  settings.setValue(kStateKey, saveState());
}

}  // namespace linkwright
