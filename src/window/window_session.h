#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "engine/random_source.h"
#include "output/plot_canvas.h"
#include "output/result_fields.h"
#include "report/summary_table.h"
#include "run/run_batch.h"
#include "scenario/scenario.h"

namespace linkwright {

class RunRecord;

// What the window is working on, without any widget: the random sequence and
// the numbers of the runs made on it, the last good run and the last
// failure, the packet log folder, the scenario file and whether the settings
// differ from it. Every run, batch and export of the window goes through it.
class WindowSession : public QObject {
  Q_OBJECT

 public:
  // `random` is the program's one random source; it outlives the session.
  explicit WindowSession(RandomSource& random, QObject* parent = nullptr);
  ~WindowSession() override;

  // Restarts the random sequence, as std::mt19937(seed) or as at start-up,
  // and the run numbers with it.
  void reseed(std::optional<std::uint32_t> seed);

  // Runs are numbered from 1 on the current random sequence.
  std::int64_t runNumber() const { return runNumber_; }

  // Where a run shows itself while it runs: the result fields and canvases
  // of the form.
  struct RunViews {
    ResultFields& fields;
    PlotCanvas& delayCanvas;
    PlotCanvas& qualityCanvas;
    char decimalSeparator = '.';
  };

  // How one run ended: its summary, or the failure and the setting at fault.
  struct RunOutcome {
    std::optional<RunSummary> summary;
    QString failure;
    QString faultControl;  // the control name of the setting at fault, if any
    // The packet log could not be written, and why; the run went on
    // without it to its figures and plots.
    QString logFailure;
  };

  // The next run of `scenario`: logfile.dat in the log folder, the views, the
  // record kept for exports and the plot view. The run itself is made on a
  // worker while this thread's events go on (runningChanged brackets it);
  // the views must not be touched by anything else until it returns. Closing
  // the program meanwhile waits for the run to end.
  RunOutcome run(const Scenario& scenario, const RunViews& views);

  // The outcome of a batch: the --summary table of the runs that ended, and
  // why the batch stopped early, if it did.
  struct BatchOutcome {
    std::int64_t firstRun = 0;  // the number of its first run
    std::int64_t runsMade = 0;  // that ended normally
    SummaryTable table;
    std::optional<BatchStop> stop;
    bool cancelled = false;
  };

  // `runs` runs of `scenario` on the session's sequence, drawing and logging
  // nothing; the run numbers move on by the runs made.
  BatchOutcome runSeveral(const Scenario& scenario, std::int64_t runs, char decimalSeparator);

  // The same on a worker thread: batchFinished comes on this object's thread
  // once it ends; until then the session takes no run (isBusy). False when a
  // batch is already running.
  bool startRunSeveral(const Scenario& scenario, std::int64_t runs, char decimalSeparator);
  // Stops the batch between two runs; the run numbers move on by the runs
  // that ended, so the next run continues the sequence.
  void cancelBatch() { cancelBatch_ = true; }
  // Cancels the batch, if any, and waits for its thread: a run at most.
  void stopBatch();
  // A batch or a run draws on the random sequence: no other may start.
  bool isBusy() const { return batchPending_ || runPending_; }
  bool isRunning() const { return runPending_; }
  // Runs of the current batch that have ended: read from any thread.
  std::int64_t batchRunsDone() const { return batchDone_.load(); }

  // The last run that ended normally, or nullptr.
  const RunRecord* lastGoodRun() const { return lastGood_.get(); }
  // The error of the last run, empty when it ended normally.
  const QString& lastFailure() const { return lastFailure_; }
  // Why the last run's packet log was not written, empty when it was (or
  // when it was off).
  const QString& lastLogFailure() const { return lastLogFailure_; }
  // Why packet logs cannot be written in `folder` (as the system says it),
  // found by making and removing a file there; empty when they can.
  static QString logFolderProblem(const QString& folder);

  // Where runs write logfile.dat: "" is the current directory.
  void setLogFolder(const QString& folder) { logFolder_ = folder; }
  const QString& logFolder() const { return logFolder_; }
  // Off: runs write no packet log at all.
  void setLogEnabled(bool enabled) { logEnabled_ = enabled; }
  bool logEnabled() const { return logEnabled_; }
  QString logPath() const;

  // The scenario file the settings came from or went to, "" for none.
  void setCurrentFile(const QString& path);
  const QString& currentFile() const { return currentFile_; }
  // Whether the settings differ from the current file (or the opening values).
  void setModified(bool modified);
  bool isModified() const { return modified_; }

 signals:
  void currentFileChanged(const QString& path);
  void modifiedChanged(bool modified);
  void batchFinished(const linkwright::WindowSession::BatchOutcome& outcome);
  // A single run started (true) or ended (false).
  void runningChanged(bool running);

 private:
  RandomSource& random_;
  std::int64_t runNumber_ = 0;
  std::unique_ptr<RunRecord> lastGood_;
  QString lastFailure_;
  QString lastLogFailure_;
  QString logFolder_;
  bool logEnabled_ = true;
  QString currentFile_;
  bool modified_ = false;

  std::thread batchThread_;
  bool batchPending_ = false;  // from the start until batchFinished
  bool runPending_ = false;    // while run() waits for its worker
  std::atomic<bool> cancelBatch_{false};
  std::atomic<std::int64_t> batchDone_{0};
};

}  // namespace linkwright
