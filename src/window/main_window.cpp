#include "window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QVBoxLayout>
#include <exception>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "output/canvas_geometry.h"
#include "scenario/scenario_file.h"
#include "scenario/settings_layer.h"
#include "scenario/settings_listing.h"
#include "window/classic_form.h"
#include "window/decimal_separator.h"
#include "window/plot_view.h"
#include "window/run_record.h"
#include "window/setting_marks.h"
#include "window/status_texts.h"
#include "window/study_panel.h"
#include "window/window_session.h"

namespace linkwright {

namespace {

const QString kRecentKey = QStringLiteral("recentFiles");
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

}  // namespace

MainWindow::MainWindow(RandomSource& random, QWidget* parent)
    : QMainWindow(parent), session_(new WindowSession(random, this)) {
  setObjectName(QStringLiteral("applicationWindow"));
  form_ = new ClassicForm(*session_);
  setWindowTitle(form_->windowTitle());
  session_->setLogFolder(startDirectory());

  auto* scroll = new QScrollArea(this);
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
  buildMenus();
  buildStatusBar();
  QDockWidget* plots = addPanel(plotView_, QStringLiteral("Plot view"), QStringLiteral("plotView"));
  plots->toggleViewAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  studyPanel_ = new StudyPanel([this] { return form_->scenario(); });
  QDockWidget* study = addPanel(studyPanel_, QStringLiteral("Study"), QStringLiteral("studyDock"));
  study->toggleViewAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(form_, &ClassicForm::runEnded, this, &MainWindow::runEnded);
  // A warning about a box stays in the status bar until its text is fixed.
  connect(&form_->settingMarks(), &SettingMarks::warningsChanged, this,
          [this](const QStringList& warnings) {
            if (warnings.isEmpty()) {
              statusBar()->clearMessage();
            } else {
              statusBar()->showMessage(QStringLiteral("Warning: ") +
                                       warnings.join(QStringLiteral("; ")));
            }
          });

  // Wide enough for the form without a scroll bar where the screen allows.
  resize(form_->width() + 24, form_->height() + 80);
}

MainWindow::~MainWindow() = default;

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
  file->addAction(QStringLiteral("&New"), QKeySequence::New, this, &MainWindow::newScenario);
  file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this, &MainWindow::chooseOpen);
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
  file->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this,
                  &MainWindow::chooseSaveAs);
  file->addSeparator();
  file->addAction(QStringLiteral("Export &Plots..."), this, &MainWindow::chooseExportPlots);
  file->addAction(QStringLiteral("Export Res&ults..."), this, &MainWindow::chooseExportResults);
  QAction* copy = file->addAction(QStringLiteral("&Copy Results"), this, &MainWindow::copyResults);
  copy->setObjectName(QStringLiteral("copyResults"));
  copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  file->addAction(QStringLiteral("Packet &Log Folder..."), this, &MainWindow::chooseLogFolder);
  file->addSeparator();
  file->addAction(QStringLiteral("&Quit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* run = menuBar()->addMenu(QStringLiteral("&Run"));
  run->setObjectName(QStringLiteral("runMenu"));
  QAction* runOnce = run->addAction(QStringLiteral("&Run"), form_, &ClassicForm::run);
  runOnce->setObjectName(QStringLiteral("runAction"));
  runOnce->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
  run->addAction(QStringLiteral("Run &Several Times..."), this, &MainWindow::chooseRunSeveral);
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
  statusBar()->addWidget(runLabel_, 1);
  statusBar()->addWidget(logLabel_);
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
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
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

void MainWindow::newScenario() {
  form_->setScenario(Scenario{});
  session_->setCurrentFile({});
}

bool MainWindow::openScenario(const QString& path) {
  try {
    const Scenario scenario = resolveScenario(readScenarioFile(path.toStdString()), {});
    form_->setScenario(scenario);
  } catch (const std::exception& error) {
    showError(fromStd(error.what()));  // the reader's message names the file
    return false;
  }
  session_->setCurrentFile(path);
  rememberFile(path);
  return true;
}

bool MainWindow::saveScenario(const QString& path) {
  try {
    writeScenarioFile(path.toStdString(), form_->scenario());
  } catch (const std::exception& error) {
    showError(QStringLiteral("Cannot save %1: %2").arg(path, fromStd(error.what())));
    return false;
  }
  session_->setCurrentFile(path);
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
  updateLogStatus();
}

void MainWindow::reseed(std::optional<std::uint32_t> seed) {
  session_->reseed(seed);
  statusBar()->showMessage(seed
                               ? QStringLiteral("Random sequence restarted with seed %1").arg(*seed)
                               : QStringLiteral("Random sequence restarted as at start-up"),
                           5000);
}

void MainWindow::runSeveral(std::int64_t runs) {
  const char separator = decimalSeparatorOf();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const WindowSession::BatchOutcome outcome =
      session_->runSeveral(form_->scenario(), runs, separator);
  QApplication::restoreOverrideCursor();
  const std::int64_t first = outcome.firstRun;
  if (outcome.stop) {
    showError(QStringLiteral("Run %1 stopped: %2")
                  .arg(first + outcome.stop->run - 1)
                  .arg(fromStd(outcome.stop->detail)),
              QStringLiteral("runError"));
    return;
  }
  QString text;
  for (const std::string& line : outcome.table.lines(separator)) text += fromStd(line) + '\n';
  textDialog(this, QStringLiteral("summaryDialog"),
             QStringLiteral("Summary of runs %1 to %2").arg(first).arg(first + runs - 1), text);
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
  return QStringLiteral("Packet log: ") + QDir::toNativeSeparators(session_->logPath());
}

QString MainWindow::zoomReadout() const {
  return zoomLabel_->text();
}

void MainWindow::runEnded() {
  runLabel_->setText(runStatus());
  runLabel_->setToolTip(runLabel_->text());
  plotView_->showRun(session_->lastGoodRun(), !session_->lastFailure().isEmpty());
}

void MainWindow::updateZoomReadout() {
  zoomLabel_->setText(zoomReadoutText(zoom_->value()));
}

void MainWindow::updateLogStatus() {
  logLabel_->setText(logStatus());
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
    recentMenu_->addAction(path, this, [this, path] { openScenario(path); });
  }
  recentMenu_->setEnabled(!files.isEmpty());
}

void MainWindow::chooseOpen() {
  const QString path =
      QFileDialog::getOpenFileName(this, QStringLiteral("Open scenario"), {},
                                   QStringLiteral("Scenarios (*.json);;All files (*)"));
  if (!path.isEmpty()) openScenario(path);
}

void MainWindow::chooseSaveAs() {
  QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("Save scenario"), session_->currentFile(),
                                   QStringLiteral("Scenarios (*.json)"));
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
  if (!folder.isEmpty()) setLogFolder(folder);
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
  bool number = false;
  const qulonglong seed = text.trimmed().toULongLong(&number);
  if (!number || seed > 0xFFFFFFFFull) {
    showError(QStringLiteral("Seed: \"%1\" is no whole number from 0 to 4294967295").arg(text),
              QStringLiteral("seedError"));
    return;
  }
  reseed(static_cast<std::uint32_t>(seed));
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
  QMessageBox::about(this, QStringLiteral("About Linkwright"),
                     QStringLiteral("Linkwright simulates one VoIP call packet by packet: the "
                                    "delay, loss and call quality of a path through two LANs, two "
                                    "access links and a core network.\n\nThe figures are a "
                                    "simulation for planning only."));
}

}  // namespace linkwright
