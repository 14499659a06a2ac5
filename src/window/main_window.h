#pragma once

#include <QWidget>
#include <array>

#include "engine/random_source.h"
#include "output/result_fields.h"
#include "scenario/scenario.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace linkwright {

class CanvasView;
class DelayBudgetPanel;
class ListBox;

// The program's one window, "mainscreen": the settings of a run, the Run and
// Exit buttons, the zoom, the two plots and the twelve result fields, laid
// out at 15 twips to a logical pixel. Controls carry their control names as
// object names.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // The client area's fixed size, in twips: the layout's outer size.
  static constexpr int kClientWidthTwips = 14160;
  static constexpr int kClientHeightTwips = 10410;
  // Where the window opens on the screen, in twips.
  static constexpr int kLeftTwips = 480;
  static constexpr int kTopTwips = 1095;

  // `random` is the program's one random source; it outlives the window.
  explicit MainWindow(RandomSource& random, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Every setting as the controls hold it now.
  Scenario scenario() const;

  // Run (Command1): simulates one call into logfile.dat in the current
  // directory, the two plots and the result fields. A run that stops shows
  // its error in a window-modal message box ("runError") and returns.
  void run();

  CanvasView& delayView() { return *graph_; }
  CanvasView& qualityView() { return *callquality_; }
  // The delay budget window, which the "Delay budget..." button opens.
  DelayBudgetPanel& delayBudget() { return *delayBudget_; }

 private:
  void buildPlots();
  void buildSettings();
  void buildResults();
  void buildOthers();
  void buildDelayBudget();
  // The load handler: selects the initial entry of every list, in order.
  void load();
  // The call a run begins with: commits edits in progress and shows a busy
  // cursor until the run returns.
  void prepareForRun();
  void showRunError(const QString& message);

  RandomSource& random_;

  CanvasView* callquality_ = nullptr;
  CanvasView* graph_ = nullptr;

  ListBox* localLan_ = nullptr;
  QLineEdit* localLanOccup_ = nullptr;
  QCheckBox* localDuplex_ = nullptr;
  ListBox* localLink_ = nullptr;
  QLineEdit* localAccOccup_ = nullptr;
  QCheckBox* localQoSControl_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QCheckBox* check2_ = nullptr;
  ListBox* routeflap_ = nullptr;
  QLineEdit* routeflapinterval_ = nullptr;
  ListBox* linkfail_ = nullptr;
  QLineEdit* linkfailinterval_ = nullptr;
  QLineEdit* baseDelay_ = nullptr;
  QLineEdit* jitter_ = nullptr;
  QLineEdit* coreLossRate_ = nullptr;
  ListBox* remoteLan_ = nullptr;
  QLineEdit* remoteLanOccup_ = nullptr;
  QCheckBox* remoteDuplex_ = nullptr;
  ListBox* remoteLink_ = nullptr;
  QLineEdit* remoteAccOccup_ = nullptr;
  QCheckBox* remoteQoSControl_ = nullptr;
  QCheckBox* check3_ = nullptr;
  QCheckBox* check4_ = nullptr;
  ListBox* codectype_ = nullptr;
  ListBox* jitterbuff_ = nullptr;
  QScrollBar* hscale_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* delayBudgetButton_ = nullptr;
  DelayBudgetPanel* delayBudget_ = nullptr;

  std::array<QLineEdit*, kResultFieldCount> resultBoxes_{};
};

}  // namespace linkwright
