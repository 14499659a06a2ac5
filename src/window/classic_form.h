#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/random_source.h"
#include "metrics/call_quality_model.h"
#include "metrics/delay_budget.h"
#include "output/field_texts.h"
#include "output/result_fields.h"
#include "run/run_simulation.h"
#include "scenario/scenario.h"

class QLineEdit;
class QPushButton;

namespace linkwright {

class CanvasView;
class DelayBudgetPanel;
class RunRecord;
class SettingMarks;
class WindowSession;

// The program's one window, "mainscreen": the settings of a run, the Run and
// Exit buttons, the zoom, the two plots and the twelve result fields, laid
// out at 15 twips to a logical pixel. Controls carry their control names as
// object names.
class ClassicForm : public QWidget {
  Q_OBJECT

 public:
  // The client area's fixed size, in twips: the layout's outer size.
  static constexpr int kClientWidthTwips = 14160;
  static constexpr int kClientHeightTwips = 10410;
  // Where the window opens on the screen, in twips.
  static constexpr int kLeftTwips = 480;
  static constexpr int kTopTwips = 1095;

  // `session` holds the random sequence, the runs and the log folder; it
  // outlives the form.
  explicit ClassicForm(WindowSession& session, QWidget* parent = nullptr);
  ~ClassicForm() override;

  // Every setting as the controls hold it now.
  Scenario scenario() const;
  // Puts every setting into its control, as the user could have left it;
  // the window opens with Scenario{}.
  void setScenario(const Scenario& scenario);

  // Run (Command1): simulates one call into logfile.dat in the log folder,
  // the two plots and the result fields, and says runEnded. A run that
  // stops shows its error in a window-modal message box ("runError"); the
  // setting at fault is marked and has the focus once the box is closed.
  void run();

  CanvasView& delayView() { return *graph_; }
  CanvasView& qualityView() { return *callquality_; }
  // The delay budget window, which the "Delay budget..." button opens.
  DelayBudgetPanel& delayBudget() { return *delayBudget_; }
  // Shows the delay budget panel (a window of its own), raised.
  void showDelayBudget();
  // The marks and tooltips of the settings' boxes.
  SettingMarks& settingMarks() { return *marks_; }
  // A rated capture's stream in the run's place: its twelve texts and its
  // delay budget; the classic plots stay the last run's, under `plotNote`.
  void showRatedCapture(const FieldTexts& fields, const RunSummary& summary, char decimalSeparator,
                        const QString& plotNote);
  // Whether the result fields and plots are greyed: the last run stopped, or
  // a setting changed since the run they show.
  bool isStale() const { return stale_; }

 signals:
  void runEnded();
  // A setting's control changed, by the user or by setScenario.
  void settingsChanged();
  // A run's packet log could not be written (the run went on without it);
  // no box has been shown for it.
  void logFailed(const QString& message);

 private:
  void buildPlots();
  void buildSettings();
  void buildMoreSettings();
  void buildResults();
  void buildOthers();
  void buildDelayBudget();
  void watchSettings();
  void updateStale();
  void showRunError(const QString& message, const QString& controlName);
  // Greys the figures while they come from an earlier run than the last.
  void markStale(bool stale);

  WindowSession& session_;

  CanvasView* callquality_ = nullptr;
  CanvasView* graph_ = nullptr;

  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* delayBudgetButton_ = nullptr;
  DelayBudgetPanel* delayBudget_ = nullptr;
  QWidget* moreSettings_ = nullptr;  // the settings without a classic place, in a window

  std::array<QLineEdit*, kResultFieldCount> resultBoxes_{};
  SettingMarks* marks_ = nullptr;

  QWidget* faulted_ = nullptr;
  // The settings of the run the figures show.
  std::optional<Scenario> shownSettings_;
  bool stale_ = false;
};

}  // namespace linkwright
