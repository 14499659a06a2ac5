#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "chart/study_chart.h"
#include "scenario/scenario.h"
#include "study/study_axis.h"
#include "study/study_row.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QKeyEvent;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

namespace linkwright {

// The Study panel ("study"): sweeps one or two settings of the form's
// scenario, runs each point off the interface thread, and shows the chart and
// the table the command line's --sweep and --plot give for the same scenario
// and seed. The scenario comes from `currentScenario` when Run study is
// pressed.
class StudyPanel : public QWidget {
  Q_OBJECT

 public:
  explicit StudyPanel(std::function<Scenario()> currentScenario, QWidget* parent = nullptr);
  ~StudyPanel() override;

  // Starts the study as the controls describe it; false (with the reason in
  // the status line) when they do not describe one.
  bool startStudy();
  // Stops the study between two runs; studyFinished follows.
  void cancelStudy();
  // Waits for a cancelled study's threads (a run at most) and takes the rows
  // they made before they ended.
  void waitForStudy();
  bool isRunning() const { return worker_.joinable() && !finished_; }

  // The rows as the command line's --format csv writes them, header first.
  QByteArray csvText() const;
  bool exportCsv(const QString& file) const;
  bool exportChart(const QString& file) const;  // .png or .svg by the ending

  const std::vector<StudyRow>& rows() const { return rows_; }

 signals:
  void studyFinished();

 protected:
  // Enter anywhere in the panel runs the study, never the window's run.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fillSettingChoices(QComboBox* choice, bool optional);
  void suggestValues(QComboBox* choice, QLineEdit* values);
  void takeRow(const StudyRow& row);
  // A table cell of the study shown: sorted by value in every column, a
  // list's entries by their order in the list.
  QTableWidgetItem* studyCell(int column, const QString& text) const;
  // Shows the rows that came since the last refresh, and the time left.
  void refresh();
  void finish(bool completed, const QString& failure);
  // What the chart of the rows shows besides them: path, runs, seed, limit.
  StudyChartContext chartContext() const;
  void redrawChart();
  void askAndExport(const QString& filter, const QString& suffix);

  std::function<Scenario()> currentScenario_;

  QComboBox* firstSetting_ = nullptr;
  QLineEdit* firstValues_ = nullptr;
  QComboBox* secondSetting_ = nullptr;
  QLineEdit* secondValues_ = nullptr;
  QSpinBox* runs_ = nullptr;
  QLineEdit* seed_ = nullptr;
  QComboBox* figure_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QChartView* chartView_ = nullptr;
  QTableWidget* table_ = nullptr;

  // The study shown: its axes, scenario and runs, for the chart and exports.
  std::vector<StudyAxis> axes_;
  Scenario scenario_;
  std::int64_t runsPerPoint_ = 0;
  std::optional<std::uint32_t> studySeed_;  // none: the generator's default state
  std::vector<StudyRow> rows_;
  std::size_t rowsShown_ = 0;  // in the table and chart
  std::size_t total_ = 0;
  QTimer* refreshTimer_ = nullptr;
  QElapsedTimer clock_;

  std::thread worker_;
  std::atomic<bool> cancelFlag_{false};
  bool finished_ = true;
};

}  // namespace linkwright
