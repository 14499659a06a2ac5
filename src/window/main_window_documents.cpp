// MainWindow: the scenario as a document: new, open, save, unsaved changes, the title and the
// recent files.
#include "window/main_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <exception>

#include "scenario/scenario_file.h"
#include "scenario/settings_layer.h"
#include "window/classic_form.h"
#include "window/window_session.h"

namespace linkwright {

namespace {

// QSettings key of the recent files: absolute paths, newest first, at most kRecentCount.
const QString kRecentKey = QStringLiteral("recentFiles");
constexpr qsizetype kRecentCount = 8;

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

}  // namespace

void MainWindow::askToSave(const std::function<void()>& proceed) {
  if (!session_->isModified()) {
    proceed();
    return;
  }
  const QString name = session_->currentFile().isEmpty()
                           ? QStringLiteral("the new scenario")
                           : QFileInfo(session_->currentFile()).fileName();
  // The box is opened rather than exec()'d, so the answer is handled in the finished slot.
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
    // Any answer but Discard or Save, Cancel included, leaves proceed uncalled.
    const QMessageBox::StandardButton answer = box->standardButton(box->clickedButton());
    if (answer == QMessageBox::Discard) {
      proceed();
    } else if (answer == QMessageBox::Save) {
      // A scenario with no file yet goes through the Save As dialog.
      if (session_->currentFile().isEmpty())
        chooseSaveAs();
      else
        saveScenario(session_->currentFile());
      // proceed runs only if the save cleared the modified flag; a failed save or a cancelled file
      // dialog leaves it set.
      if (!session_->isModified()) proceed();
    }
  });
  box->open();
}

void MainWindow::updateTitle() {
  const QString name = session_->currentFile().isEmpty()
                           ? QStringLiteral("Untitled")
                           : QFileInfo(session_->currentFile()).fileName();
  // Qt shows "[*]" as an asterisk only while the window is marked modified.
  setWindowTitle(name + QStringLiteral("[*] \u2014 ") + form_->windowTitle());
  setWindowModified(session_->isModified());
}

void MainWindow::setSavedScenario(const Scenario& scenario) {
  // The baseline that settingsChanged compares the form against.
  savedScenario_ = scenario;
  session_->setModified(false);
  updateTitle();
}

void MainWindow::settingsChanged() {
  // Compared by value, so putting settings back to their saved values clears the mark.
  session_->setModified(form_->scenario() != savedScenario_);
}

void MainWindow::newScenario() {
  form_->setScenario(Scenario{});
  session_->setCurrentFile({});
  // The baseline is read back from the form, so the next comparison starts equal.
  setSavedScenario(form_->scenario());
}

bool MainWindow::openScenario(const QString& path) {
  try {
    const Scenario scenario = resolveScenario(readScenarioFile(path.toStdString()), {});
    // The form is changed only if reading and resolving succeed; on failure the file and baseline
    // stay as they were.
    form_->setScenario(scenario);
  } catch (const std::exception& error) {
    // The reader's message names the file; it is not named again.
    showError(
        fileErrorText(QStringLiteral("Cannot open"), path, QString::fromStdString(error.what())));
    return false;
  }
  session_->setCurrentFile(path);
  setSavedScenario(form_->scenario());
  rememberFile(path);
  return true;
}

bool MainWindow::saveScenario(const QString& path) {
  try {
    // The form's current settings are written; on failure the current file and modified state are
    // unchanged.
    writeScenarioFile(path.toStdString(), form_->scenario());
  } catch (const std::exception& error) {
    showError(
        fileErrorText(QStringLiteral("Cannot save"), path, QString::fromStdString(error.what())));
    return false;
  }
  session_->setCurrentFile(path);
  setSavedScenario(form_->scenario());
  rememberFile(path);
  return true;
}

QString MainWindow::currentFile() const {
  return session_->currentFile();
}

QStringList MainWindow::recentFiles() const {
  // Read from QSettings on every call, not cached.
  return QSettings().value(kRecentKey).toStringList();
}

void MainWindow::rememberFile(const QString& path) {
  // Stored absolute, so one file reached by different relative paths appears once, moved to the
  // top.
  const QString full = QFileInfo(path).absoluteFilePath();
  QStringList files = recentFiles();
  files.removeAll(full);
  files.prepend(full);
  while (files.size() > kRecentCount) files.removeLast();
  QSettings().setValue(kRecentKey, files);
  updateRecentMenu();
}

void MainWindow::updateRecentMenu() {
  // Rebuilt from scratch from the stored list each time.
  recentMenu_->clear();
  const QStringList files = recentFiles();
  for (const QString& path : files) {
    recentMenu_->addAction(path, this, [this, path] { openRecent(path); });
  }
  recentMenu_->setEnabled(!files.isEmpty());
}

void MainWindow::openRecent(const QString& path) {
  // A missing file is removed from the stored list before the error is shown.
  if (!QFileInfo::exists(path)) {
    QStringList files = recentFiles();
    files.removeAll(path);
    QSettings().setValue(kRecentKey, files);
    updateRecentMenu();
    showError(QStringLiteral("%1 no longer exists; it is taken off the recent files.")
                  .arg(QDir::toNativeSeparators(path)));
    return;
  }
  // Unsaved changes are asked about before the file replaces them.
  askToSave([this, path] { openScenario(path); });
}

void MainWindow::chooseOpen() {
  const QString path = QFileDialog::getOpenFileName(
      this, QStringLiteral("Open scenario"), {},
      QStringLiteral("Scenarios (*.lwscenario *.json);;All files (*)"));
  // An empty path means the dialog was cancelled.
  if (!path.isEmpty()) openScenario(path);
}

void MainWindow::chooseSaveAs() {
  QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("Save scenario"), session_->currentFile(),
                                   QStringLiteral("Scenarios (*.json *.lwscenario)"));
  if (path.isEmpty()) return;
  // A name without a suffix gets ".json": "plan" becomes "plan.json", while "plan.txt" is kept.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
  saveScenario(path);
}

}  // namespace linkwright
