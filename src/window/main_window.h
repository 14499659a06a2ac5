#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "scenario/scenario.h"
#include "window/window_session.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QScrollArea;
class QScrollBar;
class QToolButton;

namespace linkwright {

class BatchProgress;
class CaptureCommands;
class ClassicForm;
class PlotView;
class StudyPanel;
class RandomSource;

// The program's window: the classic form in a scroll area (reachable on a
// small screen or at a large scale factor), with menus, shortcuts, a status
// bar and panels docked around it.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `random` is the program's one random source; it outlives the window.
  // Runs write logfile.dat into the directory current now.
  explicit MainWindow(RandomSource& random, QWidget* parent = nullptr);
  ~MainWindow() override;

  ClassicForm& form() { return *form_; }
  // The View menu ("viewMenu"): a panel added with addPanel has its entry here.
  QMenu* viewMenu() { return viewMenu_; }
  // Docks a panel at the right, hidden, with a checkable View entry of that
  // title that shows and hides it; the dock's object name is `name`.
  QDockWidget* addPanel(QWidget* panel, const QString& title, const QString& name);
  PlotView& plotView() { return *plotView_; }
  StudyPanel& studyPanel() { return *studyPanel_; }
  // File → Rate Capture… and Export Capture…, without their dialogs.
  CaptureCommands& captureCommands() { return *captures_; }

  // File commands without their dialogs, and without asking about unsaved
  // changes. A failure is shown in a message box ("fileError") naming the
  // file, and false is returned.
  void newScenario();
  bool openScenario(const QString& path);
  bool saveScenario(const QString& path);
  bool exportPlots(const QString& prefix);
  bool exportResults(const QString& path, bool json);
  void setLogFolder(const QString& folder);
  // The folder the user chose for the packet log: taken when a file can be
  // written there, else a message ("logFolderError") says why and the
  // folder stays as it was.
  void useLogFolder(const QString& folder);
  // No packet log: runs write no logfile.dat.
  void setLogOff();
  QString currentFile() const;
  // Calls `proceed` at once when the settings are saved; otherwise asks, in
  // a window-modal box ("unsavedChanges"), to Save, Discard or Cancel, and
  // calls it after Save (when the save worked) or Discard.
  void askToSave(const std::function<void()>& proceed);
  // The full text of the warnings and stops area ("warningStatus").
  QString warningText() const { return warningText_; }
  // What the window is working on: runs, random sequence, files.
  WindowSession& session() { return *session_; }
  QStringList recentFiles() const;

  // Restarts the random sequence: as std::mt19937(seed), or as at start-up.
  void reseed(std::optional<std::uint32_t> seed);
  // Runs the form's scenario `runs` times on the window's sequence on a
  // worker, with its progress and Cancel in the status bar
  // ("runSeveralProgress"), and shows the summary table in a dialog
  // ("summaryDialog") once it ends.
  void runSeveral(std::int64_t runs);
  // The command line's table header and the last good run's line.
  void copyResults();

  // Sizes and places the window for its screen's available area, as at a
  // first start: the form whole where it fits, scrolling where it does not.
  void fitToScreen();
  // The version and the build, as About shows them.
  static QString aboutText();

  QString runStatus() const;
  QString logStatus() const;
  QString zoomReadout() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void updateTitle();
  void settingsChanged();
  void setSavedScenario(const Scenario& scenario);
  // Shows the stop, warnings and note in the warnings and stops area.
  void updateWarningArea();
  void batchFinished(const linkwright::WindowSession::BatchOutcome& outcome);
  void askAboutLog(const QString& message);
  // Run, Run Several Times and Seed, off while a batch or a run draws on the
  // sequence.
  void setRunsAllowed(bool allowed);
  QRect openingRect(const QRect& available) const;
  void showSummary(std::int64_t first, std::int64_t runs, const QStringList& lines);
  void placePanel(QDockWidget* dock, bool visible);
  // The Run button and the result fields, as far as they show, in global
  // coordinates.
  QRect runAndResultsOnScreen() const;
  // Whether the floating `dock` lies over the Run button, the results or
  // another floating panel.
  bool inTheWay(const QDockWidget& dock) const;
  void restoreLayout();
  // The packet log's folder, or no log, as chosen in an earlier session.
  void restoreLogChoice();
  void saveLayout();
  void buildMenus();
  void buildStatusBar();
  // A window-modal message box of that object name, not exec()'d.
  void showError(const QString& message, const QString& name = QStringLiteral("fileError"));
  void rememberFile(const QString& path);
  void updateRecentMenu();
  void runEnded();
  // Puts `text` in the status bar's one place for the current result.
  void showResult(const QString& text);
  void updateZoomReadout();
  void updateLogStatus();
  void chooseOpen();
  void chooseSaveAs();
  void chooseExportPlots();
  void chooseExportResults();
  void chooseLogFolder();
  void openRecent(const QString& path);
  void chooseSeed();
  void chooseRunSeveral();
  void showSettingsReference();
  void showAbout();

  WindowSession* session_ = nullptr;
  ClassicForm* form_ = nullptr;
  PlotView* plotView_ = nullptr;
  StudyPanel* studyPanel_ = nullptr;
  CaptureCommands* captures_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QLabel* runLabel_ = nullptr;
  QLabel* logLabel_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QToolButton* warningButton_ = nullptr;
  QString warningText_;
  // The area's parts, one a line: the last run's or batch's stop (until a
  // run ends normally), the settings' warnings, a note on cancelled work.
  QString stopText_;
  QString settingWarnings_;
  QString workNote_;
  QString logNote_;  // the last run's log was not written, and why
  QScrollBar* zoom_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QAction* logOff_ = nullptr;
  BatchProgress* batchProgress_ = nullptr;
  // The settings as the current file holds them, or the opening values.
  Scenario savedScenario_;
  bool closeAgreed_ = false;
};

}  // namespace linkwright
