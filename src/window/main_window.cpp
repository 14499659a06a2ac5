#include "window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "output/canvas_geometry.h"
#include "report/seed_text.h"
#include "run/figure_catalogue.h"
#include "scenario/scenario_file.h"
#include "scenario/settings_layer.h"
#include "scenario/settings_listing.h"
#include "window/capture_commands.h"
#include "window/classic_form.h"
#include "window/decimal_separator.h"
#include "window/delay_budget_panel.h"
#include "window/plot_view.h"
#include "window/run_record.h"
#include "window/setting_marks.h"
#include "window/sortable_table_item.h"
#include "window/status_texts.h"
#include "window/study_panel.h"
#include "window/twips.h"
#include "window/window_placement.h"
#include "window/window_session.h"

namespace linkwright {

namespace {

const QString kRecentKey = QStringLiteral("recentFiles");
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kStateKey = QStringLiteral("window/state");
const QString kLogFolderKey = QStringLiteral("packetLog/folder");
const QString kLogOffKey = QStringLiteral("packetLog/off");
// The progress box and the study's table follow the work this often.
constexpr int kProgressIntervalMs = 200;
// Title bar and borders, before the window manager has said: a guess that
// errs on the large side.
const QSize kFrameGuess(16, 40);
constexpr qsizetype kRecentCount = 8;

// A text in a fixed-pitch, read-only, copyable box, in a window-modal
// dialog that is not exec()'d.
QDialog* textDialog(QWidget* parent, const QString& name, const QString& title,
                    const QString& text) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(name);
  dialog->setWindowTitle(title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* box = new QPlainTextEdit(text, dialog);
  box->setObjectName(QStringLiteral("text"));
  box->setReadOnly(true);
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
  QObject::connect(copy, &QPushButton::clicked, dialog,
                   [text] { QGuiApplication::clipboard()->setText(text); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(box);
  layout->addWidget(buttons);
  dialog->resize(760, 480);
  dialog->open();
  return dialog;
}

// The directory the program started in, in full: fixed now, so a folder
// removed later, or before the start, is still named in a file error.
QString startDirectory() {
  const QString current = QDir::currentPath();
  if (!current.isEmpty()) return current;
  // The system cannot name a removed directory; the shell still can.
  return qEnvironmentVariable("PWD");
}

QString fromStd(const std::string& text) {
  return QString::fromStdString(text);
}

// "Cannot open PATH: REASON", naming the path once even when the reason
// already starts with it.
QString fileErrorText(const QString& verb, const QString& path, QString reason) {
  const QString shown = QDir::toNativeSeparators(path);
  for (const QString& prefix :
       {path + QStringLiteral(": "), QFileInfo(path).absoluteFilePath() + QStringLiteral(": ")}) {
    if (reason.startsWith(prefix)) reason = reason.mid(prefix.size());
  }
  if (reason.contains(path)) return verb + QStringLiteral(": ") + reason;
  return QStringLiteral("%1 %2: %3").arg(verb, shown, reason);
}

// "about 12 s", "about 3 min".
QString durationText(double seconds) {
  if (seconds < 90) return QStringLiteral("%1 s").arg(std::max(1, static_cast<int>(seconds + 0.5)));
  return QStringLiteral("%1 min").arg(static_cast<int>(seconds / 60 + 0.5));
}

}  // namespace

MainWindow::MainWindow(RandomSource& random, QWidget* parent)
    : QMainWindow(parent), session_(new WindowSession(random, this)) {
  setObjectName(QStringLiteral("applicationWindow"));
  form_ = new ClassicForm(*session_);
  session_->setLogFolder(startDirectory());

  auto* scroll = new QScrollArea(this);
  scroll_ = scroll;
  scroll->setObjectName(QStringLiteral("formScroll"));
  scroll->setWidget(form_);
  scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setCentralWidget(scroll);
  // On a small screen the control with the focus is scrolled into view, as
  // after Tab or after a run stopped at it.
  connect(qApp, &QApplication::focusChanged, scroll, [this, scroll](QWidget*, QWidget* now) {
    if (now != nullptr && form_->isAncestorOf(now)) scroll->ensureWidgetVisible(now);
  });

  plotView_ = new PlotView;
  captures_ = new CaptureCommands(*session_, *form_, *plotView_, *this);
  buildMenus();
  buildStatusBar();
  QDockWidget* plots = addPanel(plotView_, QStringLiteral("Plot view"), QStringLiteral("plotView"));
  plots->toggleViewAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  studyPanel_ = new StudyPanel([this] { return form_->scenario(); });
  QDockWidget* study = addPanel(studyPanel_, QStringLiteral("Study"), QStringLiteral("studyDock"));
  study->toggleViewAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(form_, &ClassicForm::runEnded, this, &MainWindow::runEnded);
  connect(form_, &ClassicForm::settingsChanged, this, &MainWindow::settingsChanged);
  connect(form_, &ClassicForm::logFailed, this, &MainWindow::askAboutLog);
  connect(session_, &WindowSession::currentFileChanged, this, &MainWindow::updateTitle);
  connect(session_, &WindowSession::modifiedChanged, this, &MainWindow::updateTitle);
  connect(session_, &WindowSession::batchFinished, this, &MainWindow::batchFinished);
  // A warning about a box stays in the warnings area until its text is fixed.
  connect(&form_->settingMarks(), &SettingMarks::warningsChanged, this,
          [this](const QStringList& warnings) {
            settingWarnings_ = warnings.isEmpty() ? QString()
                                                  : QStringLiteral("Warning: ") +
                                                        warnings.join(QStringLiteral("; "));
            updateWarningArea();
          });
  for (QDockWidget* dock : {plots, study}) {
    connect(dock->toggleViewAction(), &QAction::toggled, this,
            [this, dock](bool shown) { placePanel(dock, shown); });
  }
  setSavedScenario(form_->scenario());
  restoreLayout();
}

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

MainWindow::~MainWindow() {
  // Closing hides the docks, whose toggles would otherwise call back into a
  // window that is half destroyed.
  for (QDockWidget* dock : findChildren<QDockWidget*>()) {
    disconnect(dock->toggleViewAction(), nullptr, this, nullptr);
  }
}

void MainWindow::placePanel(QDockWidget* dock, bool visible) {
  if (!visible || dock->isFloating() || isMaximized() || isFullScreen() || screen() == nullptr) {
    return;
  }
  // The panel's room comes from a wider window, never from the form; a
  // screen without the room gets the panel floating beside the form.
  const int extra = std::max(dock->widget()->sizeHint().width(), dock->minimumSizeHint().width());
  const QRect available = screen()->availableGeometry();
  // Panels share the room right of the form; only what they lack is added.
  const int panelRoom =
      width() - std::max(scroll_->minimumWidth(), form_->width() + 2 * scroll_->frameWidth());
  const int growBy = std::max(0, extra - panelRoom);
  if (growBy == 0) return;
  if (const std::optional<QRect> grown = grownForPanel(frameGeometry(), growBy, available)) {
    const QRect client = geometry().adjusted(grown->left() - frameGeometry().left(), 0,
                                             grown->right() - frameGeometry().right(), 0);
    setGeometry(client);
    return;
  }
  dock->setFloating(true);
  const QSize size(std::min(extra, available.width()), std::min(height(), available.height()));
  dock->setGeometry(QRect(QPoint(available.right() + 1 - size.width(), available.top()), size));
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

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("fileMenu"));
  QAction* newAction = file->addAction(QStringLiteral("&New"), QKeySequence::New, this,
                                       [this] { askToSave([this] { newScenario(); }); });
  newAction->setObjectName(QStringLiteral("newAction"));
  file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this,
                  [this] { askToSave([this] { chooseOpen(); }); });
  recentMenu_ = file->addMenu(QStringLiteral("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("recentMenu"));
  updateRecentMenu();
  file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, [this] {
    if (session_->currentFile().isEmpty()) {
      chooseSaveAs();
    } else {
      saveScenario(session_->currentFile());
    }
  });
  // Some platform themes give Save As no key: this one holds everywhere.
  QAction* saveAs = file->addAction(QStringLiteral("Save &As..."), this, &MainWindow::chooseSaveAs);
  saveAs->setObjectName(QStringLiteral("saveAsAction"));
  saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  file->addSeparator();
  file->addAction(QStringLiteral("Export &Plots..."), this, &MainWindow::chooseExportPlots);
  file->addAction(QStringLiteral("Export Res&ults..."), this, &MainWindow::chooseExportResults);
  captures_->addActions(*file);
  QAction* copy = file->addAction(QStringLiteral("&Copy Results"), this, &MainWindow::copyResults);
  copy->setObjectName(QStringLiteral("copyResults"));
  copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  QMenu* log = file->addMenu(QStringLiteral("Packet &Log"));
  log->setObjectName(QStringLiteral("packetLogMenu"));
  log->addAction(QStringLiteral("&Folder..."), this, &MainWindow::chooseLogFolder);
  QAction* logOff = log->addAction(QStringLiteral("&Off"));
  logOff->setObjectName(QStringLiteral("packetLogOff"));
  logOff->setCheckable(true);
  connect(logOff, &QAction::triggered, this, [this](bool off) {
    if (off) {
      setLogOff();
    } else {
      setLogFolder(session_->logFolder());
    }
  });
  logOff_ = logOff;
  file->addSeparator();
  QAction* quit =
      file->addAction(QStringLiteral("&Quit"), QKeySequence::Quit, this, &QWidget::close);
  quit->setObjectName(QStringLiteral("quitAction"));

  QMenu* run = menuBar()->addMenu(QStringLiteral("&Run"));
  run->setObjectName(QStringLiteral("runMenu"));
  QAction* runOnce = run->addAction(QStringLiteral("&Run"), form_, &ClassicForm::run);
  runOnce->setObjectName(QStringLiteral("runAction"));
  runOnce->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
  // The keys are the form's: in a panel or the delay budget window they
  // start no main run (keyPressEvent takes them when nothing has the focus).
  runOnce->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  scroll_->addAction(runOnce);
  QAction* several =
      run->addAction(QStringLiteral("Run &Several Times..."), this, &MainWindow::chooseRunSeveral);
  several->setObjectName(QStringLiteral("runSeveralAction"));
  run->addAction(QStringLiteral("S&eed..."), this, &MainWindow::chooseSeed);

  viewMenu_ = menuBar()->addMenu(QStringLiteral("&View"));
  viewMenu_->setObjectName(QStringLiteral("viewMenu"));
  QAction* delayBudget =
      viewMenu_->addAction(QStringLiteral("&Delay Budget"), form_, &ClassicForm::showDelayBudget);
  delayBudget->setObjectName(QStringLiteral("delayBudgetAction"));
  delayBudget->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("helpMenu"));
  help->addAction(QStringLiteral("&Settings Reference"), this, &MainWindow::showSettingsReference);
  help->addAction(QStringLiteral("&About"), this, &MainWindow::showAbout);
}

void MainWindow::buildStatusBar() {
  runLabel_ = new QLabel(QStringLiteral("No run yet"));
  runLabel_->setObjectName(QStringLiteral("runStatus"));
  logLabel_ = new QLabel;
  logLabel_->setObjectName(QStringLiteral("logStatus"));
  logLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  zoomLabel_ = new QLabel;
  zoomLabel_->setObjectName(QStringLiteral("zoomReadout"));
  // Warnings and stops: one line, in full on hover and on a click.
  warningButton_ = new QToolButton;
  warningButton_->setObjectName(QStringLiteral("warningStatus"));
  warningButton_->setAutoRaise(true);
  warningButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  warningButton_->setMaximumWidth(420);
  warningButton_->hide();
  connect(warningButton_, &QToolButton::clicked, this, [this] {
    textDialog(this, QStringLiteral("warningDetails"), QStringLiteral("Warnings and stops"),
               warningText_);
  });
  runLabel_->setMinimumWidth(120);
  statusBar()->addWidget(runLabel_, 1);
  statusBar()->addWidget(logLabel_);
  statusBar()->addWidget(warningButton_);
  statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Zoom:")));
  statusBar()->addPermanentWidget(zoomLabel_);

  // The zoom joins the Tab chain; its readout says what a run there covers.
  zoom_ = form_->findChild<QScrollBar*>(QStringLiteral("hscale"));
  zoom_->setFocusPolicy(Qt::StrongFocus);
  connect(zoom_, &QScrollBar::valueChanged, this, &MainWindow::updateZoomReadout);
  updateZoomReadout();
  updateLogStatus();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Enter reaches here only when the widget with the focus has no use for
  // it, as a multi-line text has.
  // Only from the form: Enter in a panel or a dialog is theirs.
  QWidget* focus = QApplication::focusWidget();
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  const bool runKey = (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) ||
                      (event->key() == Qt::Key_R && event->modifiers() == Qt::ControlModifier);
  if ((enter && (focus == nullptr || focus == this || scroll_->isAncestorOf(focus))) ||
      (runKey && (focus == nullptr || focus == this))) {
    form_->run();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::showError(const QString& message, const QString& name) {
  auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
  box->setObjectName(name);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (session_->isModified() && !closeAgreed_) {
    event->ignore();
    askToSave([this] {
      closeAgreed_ = true;
      close();
    });
    return;
  }
  closeAgreed_ = false;
  // Work in progress ends at its next run: within a run's time.
  studyPanel_->cancelStudy();
  studyPanel_->waitForStudy();
  session_->stopBatch();
  if (progress_ != nullptr) progress_->hide();
  form_->delayBudget().close();
  saveLayout();
  QMainWindow::closeEvent(event);
}

void MainWindow::askToSave(const std::function<void()>& proceed) {
  if (!session_->isModified()) {
    proceed();
    return;
  }
  const QString name = session_->currentFile().isEmpty()
                           ? QStringLiteral("the new scenario")
                           : QFileInfo(session_->currentFile()).fileName();
  auto* box = new QMessageBox(QMessageBox::Question, windowTitle(),
                              QStringLiteral("Save the changes to %1?").arg(name),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box->setObjectName(QStringLiteral("unsavedChanges"));
  box->setInformativeText(
      QStringLiteral("Settings changed since the last save are lost if "
                     "you do not save them."));
  box->setDefaultButton(QMessageBox::Save);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [this, box, proceed](int) {
    const QMessageBox::StandardButton answer = box->standardButton(box->clickedButton());
    if (answer == QMessageBox::Discard) {
      proceed();
    } else if (answer == QMessageBox::Save) {
      if (session_->currentFile().isEmpty())
        chooseSaveAs();
      else
        saveScenario(session_->currentFile());
      if (!session_->isModified()) proceed();
    }
  });
  box->open();
}

void MainWindow::updateTitle() {
  const QString name = session_->currentFile().isEmpty()
                           ? QStringLiteral("Untitled")
                           : QFileInfo(session_->currentFile()).fileName();
  setWindowTitle(name + QStringLiteral("[*] \u2014 ") + form_->windowTitle());
  setWindowModified(session_->isModified());
}

void MainWindow::setSavedScenario(const Scenario& scenario) {
  savedScenario_ = scenario;
  session_->setModified(false);
  updateTitle();
}

void MainWindow::settingsChanged() {
  session_->setModified(form_->scenario() != savedScenario_);
}

void MainWindow::updateWarningArea() {
  QStringList parts;
  for (const QString* part : {&stopText_, &logNote_, &settingWarnings_, &workNote_}) {
    if (!part->isEmpty()) parts << *part;
  }
  const QString text = parts.join(QLatin1Char('\n'));
  warningText_ = text;
  const QString line = text.section(QLatin1Char('\n'), 0, 0);
  // The first line, and how many more the tooltip and the details box hold.
  const QString more =
      parts.size() > 1 ? QStringLiteral(" (+%1 more)").arg(parts.size() - 1) : QString();
  warningButton_->setText(
      warningButton_->fontMetrics().elidedText(
          line, Qt::ElideRight, 400 - warningButton_->fontMetrics().horizontalAdvance(more)) +
      more);
  warningButton_->setToolTip(text);
  warningButton_->setVisible(!text.isEmpty());
}

void MainWindow::newScenario() {
  form_->setScenario(Scenario{});
  session_->setCurrentFile({});
  setSavedScenario(form_->scenario());
}

bool MainWindow::openScenario(const QString& path) {
  try {
    const Scenario scenario = resolveScenario(readScenarioFile(path.toStdString()), {});
    form_->setScenario(scenario);
  } catch (const std::exception& error) {
    // The reader's message names the file; it is not named again.
    showError(fileErrorText(QStringLiteral("Cannot open"), path, fromStd(error.what())));
    return false;
  }
  session_->setCurrentFile(path);
  setSavedScenario(form_->scenario());
  rememberFile(path);
  return true;
}

bool MainWindow::saveScenario(const QString& path) {
  try {
    writeScenarioFile(path.toStdString(), form_->scenario());
  } catch (const std::exception& error) {
    showError(fileErrorText(QStringLiteral("Cannot save"), path, fromStd(error.what())));
    return false;
  }
  session_->setCurrentFile(path);
  setSavedScenario(form_->scenario());
  rememberFile(path);
  return true;
}

bool MainWindow::exportPlots(const QString& prefix) {
  const RunRecord* run = session_->lastGoodRun();
  if (run == nullptr) {
    showError(QStringLiteral("There are no plots to export before a run has ended."));
    return false;
  }
  try {
    run->savePlots(prefix.toStdString());
  } catch (const std::exception& error) {
    showError(fromStd(error.what()));
    return false;
  }
  return true;
}

bool MainWindow::exportResults(const QString& path, bool json) {
  const RunRecord* run = session_->lastGoodRun();
  if (run == nullptr) {
    showError(QStringLiteral("There are no results to export before a run has ended."));
    return false;
  }
  const std::string text = json ? run->jsonText() : run->tableText();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.commit()) {
    showError(QStringLiteral("Cannot write %1: %2")
                  .arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
    return false;
  }
  return true;
}

void MainWindow::copyResults() {
  const RunRecord* run = session_->lastGoodRun();
  if (run == nullptr) return;
  QGuiApplication::clipboard()->setText(fromStd(run->tableText()));
}

void MainWindow::setLogFolder(const QString& folder) {
  session_->setLogFolder(QDir(folder).absolutePath());
  session_->setLogEnabled(true);
  logOff_->setChecked(false);
  QSettings settings;
  settings.setValue(kLogFolderKey, session_->logFolder());
  settings.setValue(kLogOffKey, false);
  updateLogStatus();
}

void MainWindow::setLogOff() {
  session_->setLogEnabled(false);
  logOff_->setChecked(true);
  QSettings().setValue(kLogOffKey, true);
  updateLogStatus();
}

void MainWindow::askAboutLog(const QString& message) {
  // The run's message names the file once; the choices are the window's.
  auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                              QStringLiteral("The packet log was not written: %1").arg(message),
                              QMessageBox::Cancel, this);
  box->setObjectName(QStringLiteral("logError"));
  box->setInformativeText(
      QStringLiteral("The run's figures and plots stand. Choose another folder for the "
                     "packet log, or run without a packet log."));
  QPushButton* folder = box->addButton(QStringLiteral("Choose Folder..."), QMessageBox::AcceptRole);
  folder->setObjectName(QStringLiteral("chooseLogFolder"));
  QPushButton* off = box->addButton(QStringLiteral("No Packet Log"), QMessageBox::DestructiveRole);
  off->setObjectName(QStringLiteral("logOff"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [this, box, folder, off](int) {
    if (box->clickedButton() == folder) chooseLogFolder();
    if (box->clickedButton() == off) setLogOff();
  });
  box->open();
}

void MainWindow::reseed(std::optional<std::uint32_t> seed) {
  if (session_->isBusy()) return;
  session_->reseed(seed);
  runLabel_->setText(seed ? QStringLiteral("Random sequence restarted with seed %1").arg(*seed)
                          : QStringLiteral("Random sequence restarted as at start-up"));
}

void MainWindow::runSeveral(std::int64_t runs) {
  if (!session_->startRunSeveral(form_->scenario(), runs, decimalSeparatorOf())) return;
  const std::int64_t first = session_->runNumber() + 1;
  // Window-modal: the form takes no run while the batch draws on the
  // sequence, and the window goes on answering.
  progress_ = new QProgressDialog(this);
  progress_->setObjectName(QStringLiteral("runSeveralProgress"));
  progress_->setWindowTitle(QStringLiteral("Run several times"));
  progress_->setAttribute(Qt::WA_DeleteOnClose);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  progress_->setMinimumDuration(0);
  progress_->setRange(0, static_cast<int>(runs));
  progress_->setLabelText(QStringLiteral("Runs %1 to %2").arg(first).arg(first + runs - 1));
  connect(progress_, &QProgressDialog::canceled, session_, &WindowSession::cancelBatch);
  auto* timer = new QTimer(progress_);
  auto* clock = new QElapsedTimer;
  clock->start();
  connect(progress_, &QObject::destroyed, [clock] { delete clock; });
  // The box, not progress_: a batch that ends clears progress_ before the
  // box (and this timer) is deleted.
  connect(timer, &QTimer::timeout, progress_,
          [this, dialog = progress_, timer, clock, first, runs] {
            const std::int64_t done = session_->batchRunsDone();
            dialog->setValue(static_cast<int>(done));
            QString text = QStringLiteral("Run %1 of %2 (runs %3 to %4)")
                               .arg(done)
                               .arg(runs)
                               .arg(first)
                               .arg(first + runs - 1);
            if (done > 0) {
              const double left = static_cast<double>(clock->elapsed()) / 1000.0 *
                                  static_cast<double>(runs - done) / static_cast<double>(done);
              text += QStringLiteral("\nabout %1 left").arg(durationText(left));
            }
            dialog->setLabelText(text);
            timer->start();
          });
  timer->setSingleShot(true);
  timer->start(kProgressIntervalMs);
  progress_->open();
}

void MainWindow::batchFinished(const WindowSession::BatchOutcome& outcome) {
  if (progress_ != nullptr) {
    progress_->close();
    progress_ = nullptr;
  }
  const std::int64_t first = outcome.firstRun;
  workNote_.clear();
  if (outcome.stop) {
    stopText_ = QStringLiteral("Run %1 stopped: %2")
                    .arg(first + outcome.stop->run - 1)
                    .arg(fromStd(outcome.stop->detail));
    updateWarningArea();
    showError(stopText_, QStringLiteral("runError"));
    return;
  }
  QStringList lines;
  for (const std::string& line : outcome.table.lines(decimalSeparatorOf())) lines << fromStd(line);
  showSummary(first, outcome.runsMade, lines);
  if (outcome.cancelled) {
    workNote_ =
        QStringLiteral("Run several times cancelled after %1 of the runs").arg(outcome.runsMade);
  }
  updateWarningArea();
}

void MainWindow::showSummary(std::int64_t first, std::int64_t runs, const QStringList& lines) {
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("summaryDialog"));
  dialog->setWindowTitle(
      runs > 0 ? QStringLiteral("Summary of runs %1 to %2").arg(first).arg(first + runs - 1)
               : QStringLiteral("Summary: no run ended"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* table = new QTableWidget(dialog);
  table->setObjectName(QStringLiteral("summaryTable"));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  const QStringList header = lines.value(0).split(QLatin1Char('\t'));
  table->setColumnCount(static_cast<int>(header.size()));
  table->setHorizontalHeaderLabels(header);
  table->setRowCount(static_cast<int>(lines.size()) - 1);
  const char separator = decimalSeparatorOf();
  for (int row = 1; row < lines.size(); ++row) {
    const QStringList cells = lines[row].split(QLatin1Char('\t'));
    const FigureInfo* figure = findFigure(cells.value(0).toStdString());
    const int decimals = figure != nullptr ? figure->decimals : 3;
    for (int column = 0; column < cells.size() && column < header.size(); ++column) {
      // The figure, its unit and the run count are words or counts.
      table->setItem(row - 1, column,
                     column < 2 ? new QTableWidgetItem(cells[column])
                                : new SortableTableItem(cells[column], decimals, separator));
    }
  }
  table->setSortingEnabled(true);
  table->resizeColumnsToContents();
  const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
  copyFullText(*table, [text] { return text; });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("copySummary"));
  copy->setToolTip(QStringLiteral("Copies the table in full precision, tab-separated"));
  connect(copy, &QPushButton::clicked, dialog,
          [text] { QGuiApplication::clipboard()->setText(text); });
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(table);
  layout->addWidget(buttons);
  dialog->resize(820, 520);
  dialog->open();
}

QString MainWindow::currentFile() const {
  return session_->currentFile();
}

QString MainWindow::runStatus() const {
  const RunRecord* good = session_->lastGoodRun();
  if (!session_->lastFailure().isEmpty()) {
    QString text = QStringLiteral("Run %1 stopped: %2")
                       .arg(session_->runNumber())
                       .arg(session_->lastFailure());
    if (good != nullptr)
      text += QStringLiteral(" - figures and plot view from run %1").arg(good->number());
    return text;
  }
  if (good == nullptr) return QStringLiteral("No run yet");
  return QStringLiteral("Run %1: %2 packets, %3, took %4 s")
      .arg(good->number())
      .arg(groupedNumber(good->summary().packets), callLengthText(good->summary().packets),
           QString::number(static_cast<double>(good->elapsedMs()) / 1000.0, 'f', 2));
}

QString MainWindow::logStatus() const {
  if (!session_->logEnabled()) return QStringLiteral("Packet log: off");
  return QStringLiteral("Packet log: ") + QDir::toNativeSeparators(session_->logPath());
}

QString MainWindow::zoomReadout() const {
  return zoomLabel_->text();
}

void MainWindow::runEnded() {
  runLabel_->setText(runStatus());
  runLabel_->setToolTip(runLabel_->text());
  // A stop stays in the warnings and stops area until a run ends normally.
  stopText_ = session_->lastFailure().isEmpty() ? QString()
                                                : QStringLiteral("Run %1 stopped: %2")
                                                      .arg(session_->runNumber())
                                                      .arg(session_->lastFailure());
  workNote_.clear();
  logNote_ = session_->lastLogFailure().isEmpty()
                 ? QString()
                 : QStringLiteral("Run %1: the packet log was not written: %2")
                       .arg(session_->runNumber())
                       .arg(session_->lastLogFailure());
  updateWarningArea();
  plotView_->showRun(session_->lastGoodRun(), !session_->lastFailure().isEmpty());
}

void MainWindow::updateZoomReadout() {
  zoomLabel_->setText(zoomReadoutText(zoom_->value()));
}

void MainWindow::updateLogStatus() {
  logLabel_->setText(logStatus());
}

void MainWindow::restoreLayout() {
  QSettings settings;
  if (settings.value(kLogOffKey, false).toBool()) {
    setLogOff();
  } else if (const QString folder = settings.value(kLogFolderKey).toString();
             !folder.isEmpty() && QFileInfo(folder).isDir()) {
    session_->setLogFolder(folder);
    updateLogStatus();
  }
  const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
  if (geometry.isEmpty() || !restoreGeometry(geometry)) fitToScreen();
  restoreState(settings.value(kStateKey).toByteArray());
}

void MainWindow::saveLayout() {
  QSettings settings;
  settings.setValue(kGeometryKey, saveGeometry());
  settings.setValue(kStateKey, saveState());
}

QStringList MainWindow::recentFiles() const {
  return QSettings().value(kRecentKey).toStringList();
}

void MainWindow::rememberFile(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  QStringList files = recentFiles();
  files.removeAll(full);
  files.prepend(full);
  while (files.size() > kRecentCount) files.removeLast();
  QSettings().setValue(kRecentKey, files);
  updateRecentMenu();
}

void MainWindow::updateRecentMenu() {
  recentMenu_->clear();
  const QStringList files = recentFiles();
  for (const QString& path : files) {
    recentMenu_->addAction(path, this, [this, path] { openRecent(path); });
  }
  recentMenu_->setEnabled(!files.isEmpty());
}

void MainWindow::openRecent(const QString& path) {
  if (!QFileInfo::exists(path)) {
    QStringList files = recentFiles();
    files.removeAll(path);
    QSettings().setValue(kRecentKey, files);
    updateRecentMenu();
    showError(QStringLiteral("%1 no longer exists; it is taken off the recent files.")
                  .arg(QDir::toNativeSeparators(path)));
    return;
  }
  askToSave([this, path] { openScenario(path); });
}

void MainWindow::chooseOpen() {
  const QString path = QFileDialog::getOpenFileName(
      this, QStringLiteral("Open scenario"), {},
      QStringLiteral("Scenarios (*.lwscenario *.json);;All files (*)"));
  if (!path.isEmpty()) openScenario(path);
}

void MainWindow::chooseSaveAs() {
  QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("Save scenario"), session_->currentFile(),
                                   QStringLiteral("Scenarios (*.json *.lwscenario)"));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
  saveScenario(path);
}

void MainWindow::chooseExportPlots() {
  const QString prefix = QFileDialog::getSaveFileName(
      this, QStringLiteral("Export plots: file name prefix (-delay and -quality .png and .svg)"));
  if (!prefix.isEmpty()) exportPlots(prefix);
}

void MainWindow::chooseExportResults() {
  const QString tsv = QStringLiteral("Table, tab-separated (*.tsv)");
  const QString json = QStringLiteral("JSON line (*.json)");
  QString filter;
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export results"), {},
                                              tsv + QStringLiteral(";;") + json, &filter);
  if (path.isEmpty()) return;
  const bool asJson = filter == json || QFileInfo(path).suffix() == QStringLiteral("json");
  if (QFileInfo(path).suffix().isEmpty()) path += asJson ? ".json" : ".tsv";
  exportResults(path, asJson);
}

void MainWindow::chooseLogFolder() {
  const QString folder = QFileDialog::getExistingDirectory(
      this, QStringLiteral("Packet log folder"), session_->logFolder());
  if (!folder.isEmpty()) useLogFolder(folder);
}

void MainWindow::useLogFolder(const QString& folder) {
  const QString problem = WindowSession::logFolderProblem(folder);
  if (problem.isEmpty()) {
    setLogFolder(folder);
    return;
  }
  auto* box =
      new QMessageBox(QMessageBox::Warning, windowTitle(),
                      QStringLiteral("The packet log cannot be written in %1: %2")
                          .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()), problem),
                      QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("logFolderError"));
  box->setInformativeText(QStringLiteral("The packet log stays where it was."));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void MainWindow::chooseSeed() {
  bool ok = false;
  const QString text = QInputDialog::getText(
      this, QStringLiteral("Seed"),
      QStringLiteral("Restart the random sequence with a seed from 0 to 4294967295,\n"
                     "or leave it empty to restart it as at start-up:"),
      QLineEdit::Normal, {}, &ok);
  if (!ok) return;
  if (text.trimmed().isEmpty()) {
    reseed(std::nullopt);
    return;
  }
  const auto seed = parseSeedText(text.trimmed().toStdString());
  if (!seed) {
    showError(QStringLiteral("Seed: \"%1\" is no whole number from 0 to 4294967295").arg(text),
              QStringLiteral("seedError"));
    return;
  }
  reseed(*seed);
}

void MainWindow::chooseRunSeveral() {
  bool ok = false;
  const int runs = QInputDialog::getInt(this, QStringLiteral("Run several times"),
                                        QStringLiteral("Number of runs:"), 10, 1, 100000, 1, &ok);
  if (ok) runSeveral(runs);
}

void MainWindow::showSettingsReference() {
  textDialog(this, QStringLiteral("settingsReference"), QStringLiteral("Settings reference"),
             fromStd(settingsListing()));
}

void MainWindow::showAbout() {
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("About Linkwright"),
                              aboutText(), QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("aboutBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

QString MainWindow::aboutText() {
  return QStringLiteral(
             "Linkwright %1\n\n"
             "Simulates one VoIP call packet by packet: the delay, loss and call "
             "quality of a path through two LANs, two access links and a core "
             "network.\n\nThe figures are a simulation for planning only.\n\n"
             "Built with %2, Qt %3 (running on Qt %4), %5 build.")
      .arg(QStringLiteral(LINKWRIGHT_VERSION), QStringLiteral(LINKWRIGHT_COMPILER),
           QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion()),
           QStringLiteral(LINKWRIGHT_BUILD_TYPE));
}

}  // namespace linkwright
