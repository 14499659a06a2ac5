#include "window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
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
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "engine/run_set_up.h"
#include "output/canvas_geometry.h"
#include "report/seed_text.h"
#include "run/figure_catalogue.h"
#include "scenario/scenario_file.h"
#include "scenario/settings_layer.h"
#include "scenario/settings_listing.h"
#include "window/batch_progress.h"
#include "window/capture_commands.h"
#include "window/captures_panel.h"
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
  auto* capturesPanel = new CapturesPanel;
  captures_ = new CaptureCommands(*session_, *form_, *plotView_, *capturesPanel, *this);
  buildMenus();
  buildStatusBar();
  QDockWidget* plots = addPanel(plotView_, QStringLiteral("Plot view"), QStringLiteral("plotView"));
  plots->toggleViewAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  studyPanel_ = new StudyPanel([this] { return form_->scenario(); });
  // Its form, chart and table would not fit a small screen at their least:
  // there it scrolls, so that a floating panel stays inside the screen.
  auto* studyScroll = new QScrollArea;
  studyScroll->setObjectName(QStringLiteral("studyScroll"));
  studyScroll->setWidgetResizable(true);
  studyScroll->setFrameShape(QFrame::NoFrame);
  studyScroll->setWidget(studyPanel_);
  QDockWidget* study = addPanel(studyScroll, QStringLiteral("Study"), QStringLiteral("studyDock"));
  study->toggleViewAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  QDockWidget* captures =
      addPanel(capturesPanel, QStringLiteral("Captures"), QStringLiteral("capturesDock"));
  connect(form_, &ClassicForm::runEnded, this, &MainWindow::runEnded);
  connect(form_, &ClassicForm::settingsChanged, this, &MainWindow::settingsChanged);
  connect(form_, &ClassicForm::logFailed, this, &MainWindow::askAboutLog);
  connect(session_, &WindowSession::currentFileChanged, this, &MainWindow::updateTitle);
  connect(session_, &WindowSession::modifiedChanged, this, &MainWindow::updateTitle);
  connect(session_, &WindowSession::batchFinished, this, &MainWindow::batchFinished);
  // A run on its worker: the window answers, but starts no other run.
  connect(session_, &WindowSession::runningChanged, this,
          [this](bool running) { setRunsAllowed(!running); });
  // A warning about a box stays in the warnings area until its text is fixed.
  connect(&form_->settingMarks(), &SettingMarks::warningsChanged, this,
          [this](const QStringList& warnings) {
            settingWarnings_ = warnings.isEmpty() ? QString()
                                                  : QStringLiteral("Warning: ") +
                                                        warnings.join(QStringLiteral("; "));
            updateWarningArea();
          });
  for (QDockWidget* dock : {plots, study, captures}) {
    connect(dock->toggleViewAction(), &QAction::toggled, this,
            [this, dock](bool shown) { placePanel(dock, shown); });
  }
  setSavedScenario(form_->scenario());
  restoreLayout();
}

MainWindow::~MainWindow() {
  // Closing hides the docks, whose toggles would otherwise call back into a
  // window that is half destroyed.
  for (QDockWidget* dock : findChildren<QDockWidget*>()) {
    disconnect(dock->toggleViewAction(), nullptr, this, nullptr);
  }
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
  QAction* seed = run->addAction(QStringLiteral("S&eed..."), this, &MainWindow::chooseSeed);
  seed->setObjectName(QStringLiteral("seedAction"));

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
  // Every part permanent: a menu's status tip or a passing message hides
  // neither the result nor the packet log's place.
  statusBar()->addPermanentWidget(runLabel_, 1);
  statusBar()->addPermanentWidget(logLabel_);
  statusBar()->addPermanentWidget(warningButton_);
  batchProgress_ = new BatchProgress;
  connect(batchProgress_, &BatchProgress::cancelRequested, session_, &WindowSession::cancelBatch);
  statusBar()->addPermanentWidget(batchProgress_);
  statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Zoom:")));
  statusBar()->addPermanentWidget(zoomLabel_);
  connect(captures_, &CaptureCommands::resultShown, this, &MainWindow::showResult);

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
  form_->delayBudget().close();
  saveLayout();
  QMainWindow::closeEvent(event);
}

void MainWindow::updateWarningArea() {
  QStringList parts;
  for (const QString* part : {&stopText_, &logNote_, &settingWarnings_, &workNote_}) {
    if (!part->isEmpty()) parts << *part;
  }
  // A message said by two parts is shown once.
  parts.removeDuplicates();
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

QString MainWindow::runStatus() const {
  const RunRecord* good = session_->lastGoodRun();
  if (!session_->lastFailure().isEmpty()) {
    // Why is the warnings area's to say, once.
    QString text = QStringLiteral("Run %1 stopped").arg(session_->runNumber());
    if (good != nullptr)
      text += QStringLiteral(" - figures and plot view from run %1").arg(good->number());
    return text;
  }
  if (good == nullptr) return QStringLiteral("No run yet");
  return QStringLiteral("Run %1: %2 packets, %3, took %4 s")
      .arg(good->number())
      .arg(groupedNumber(good->summary().packets),
           callLengthText(good->summary().packets, good->packetInterval()),
           QString::number(static_cast<double>(good->elapsedMs()) / 1000.0, 'f', 2));
}

QString MainWindow::zoomReadout() const {
  return zoomLabel_->text();
}

void MainWindow::showResult(const QString& text) {
  runLabel_->setText(text);
  runLabel_->setToolTip(text);
}

void MainWindow::runEnded() {
  showResult(runStatus());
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
  zoomLabel_->setText(zoomReadoutText(zoom_->value(), packetIntervalOf(form_->scenario())));
}

void MainWindow::showSettingsReference() {
  textDialog(this, QStringLiteral("settingsReference"), QStringLiteral("Settings reference"),
             QString::fromStdString(settingsListing()));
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
