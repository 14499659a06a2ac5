// MainWindow: what a run leaves for the user: exported plots and results, the copied table, and the
// packet log's folder.
#include "window/main_window.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <exception>
#include <string>

#include "window/run_record.h"
#include "window/window_session.h"

namespace linkwright {

namespace {

// Settings keys for the packet log: setLogFolder writes both, setLogOff writes only the off flag,
// and restoreLogChoice reads them back at start, where the off flag wins over any stored folder.
const QString kLogFolderKey = QStringLiteral("packetLog/folder");
const QString kLogOffKey = QStringLiteral("packetLog/off");

}  // namespace

// Works only from the last run that ended well; RunRecord::savePlots replays that run to draw the
// images, and any std::exception it throws becomes an error box and a false result.
bool MainWindow::exportPlots(const QString& prefix) {
  const RunRecord* run = session_->lastGoodRun();
  if (run == nullptr) {
    showError(QStringLiteral("There are no plots to export before a run has ended."));
    return false;
  }
  try {
    run->savePlots(prefix.toStdString());
  } catch (const std::exception& error) {
    showError(QString::fromStdString(error.what()));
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
  // The JSON form is one line for the run; the table form is the header line plus the run's line.
  const std::string text = json ? run->jsonText() : run->tableText();
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
  // short write leaves any existing file at `path` as it was.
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

// Does nothing when no run has ended well; unlike the exports, it shows no error.
void MainWindow::copyResults() {
  const RunRecord* run = session_->lastGoodRun();
  if (run == nullptr) return;
  QGuiApplication::clipboard()->setText(QString::fromStdString(run->tableText()));
}

// Takes the folder as given, unchecked; useLogFolder checks it first. The absolute path and the
// enabled state are saved so the next start restores them.
void MainWindow::setLogFolder(const QString& folder) {
  session_->setLogFolder(QDir(folder).absolutePath());
  session_->setLogEnabled(true);
  logOff_->setChecked(false);
  QSettings settings;
  settings.setValue(kLogFolderKey, session_->logFolder());
  settings.setValue(kLogOffKey, false);
  updateLogStatus();
}

// Only the off flag is saved; the stored folder stays, so choosing a folder later does not need it
// again.
void MainWindow::setLogOff() {
  session_->setLogEnabled(false);
  logOff_->setChecked(true);
  QSettings().setValue(kLogOffKey, true);
  updateLogStatus();
}

// Opened window-modal without blocking; the choice is acted on when the box finishes, and the box
// deletes itself when closed.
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
  // Cancel or Escape matches neither added button, so the log choice stays as it was.
  connect(box, &QMessageBox::finished, this, [this, box, folder, off](int) {
    if (box->clickedButton() == folder) chooseLogFolder();
    if (box->clickedButton() == off) setLogOff();
  });
  box->open();
}

QString MainWindow::logStatus() const {
  if (!session_->logEnabled()) return QStringLiteral("Packet log: off");
  return QStringLiteral("Packet log: ") + QDir::toNativeSeparators(session_->logPath());
}

void MainWindow::updateLogStatus() {
  logLabel_->setText(logStatus());
}

// An empty prefix means the dialog was cancelled; exportPlots reports its own errors.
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
  // The JSON filter or a .json suffix picks JSON; for example, "results" saved under the table
  // filter becomes "results.tsv".
  const bool asJson = filter == json || QFileInfo(path).suffix() == QStringLiteral("json");
  if (QFileInfo(path).suffix().isEmpty()) path += asJson ? ".json" : ".tsv";
  exportResults(path, asJson);
}

// The dialog opens in the current log folder; an empty answer means cancelled.
void MainWindow::chooseLogFolder() {
  const QString folder = QFileDialog::getExistingDirectory(
      this, QStringLiteral("Packet log folder"), session_->logFolder());
  if (!folder.isEmpty()) useLogFolder(folder);
}

void MainWindow::useLogFolder(const QString& folder) {
  // An empty problem text means the folder can take the log; otherwise only a warning shows, and
  // the session's folder and enabled state are left unchanged.
  const QString problem = WindowSession::logFolderProblem(folder);
  if (problem.isEmpty()) {
    setLogFolder(folder);
    return;
  }
  auto* box = new QMessageBox(
      QMessageBox::Warning, windowTitle(),
      QStringLiteral("The packet log cannot be written in %1: %2")
          .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()), problem),
      QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("logFolderError"));
  box->setInformativeText(QStringLiteral("The packet log stays where it was."));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// A stored folder is used only while it is still a directory, and it is given straight to the
// session: nothing is saved again and the enabled state is not changed.
void MainWindow::restoreLogChoice() {
  QSettings settings;
  if (settings.value(kLogOffKey, false).toBool()) {
    setLogOff();
  } else if (const QString folder = settings.value(kLogFolderKey).toString();
             !folder.isEmpty() && QFileInfo(folder).isDir()) {
    session_->setLogFolder(folder);
    updateLogStatus();
  }
}

}  // namespace linkwright
