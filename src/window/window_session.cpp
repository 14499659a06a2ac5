#include "window/window_session.h"

#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <cerrno>
#include <exception>
#include <string>
#include <string_view>

#include "base/file_writing.h"
#include "engine/run_error.h"
#include "output/canvas_geometry.h"
#include "output/field_texts.h"
#include "output/packet_log_file.h"
#include "output/plot_call_length.h"
#include "run/run_simulation.h"
#include "window/run_record.h"

namespace linkwright {

namespace {

// Thrown before a run of a batch draws anything once the batch is cancelled,
// so the sequence stands after the last run that ended.
struct BatchCancelled {};

// Each run of a batch draws nothing and logs nothing; only its figures
// are kept for the summary table.
class SummarySinks final : public BatchSinks {
 public:
  SummarySinks(char separator, SummaryTable& table, const std::atomic<bool>* cancel = nullptr,
               std::atomic<std::int64_t>* done = nullptr)
      : separator_(separator), table_(table), cancel_(cancel), done_(done) {}

  RunOutputs& outputsFor(std::int64_t, bool) override {
    if (cancel_ != nullptr && cancel_->load()) throw BatchCancelled{};
    fields_ = FieldTexts{};
    delayRecorder_.clear();
    outputs_.emplace(RunOutputs{log_, fields_, separator_, nullptr, &delayRecorder_});
    return *outputs_;
  }
  void runEnded(std::int64_t run, const RunSummary& summary) override {
    table_.addRun(summary);
    if (done_ != nullptr) done_->store(run);
  }

 private:
  char separator_;
  SummaryTable& table_;
  const std::atomic<bool>* cancel_;
  std::atomic<std::int64_t>* done_;
  NullPacketLog log_;
  FieldTexts fields_;
  DelayBudgetRecorder delayRecorder_;  // for the mouth-to-ear rows
  std::optional<RunOutputs> outputs_;
};

}  // namespace

WindowSession::WindowSession(RandomSource& random, QObject* parent)
    : QObject(parent), random_(random) {}

WindowSession::~WindowSession() {
  stopBatch();
}

void WindowSession::reseed(std::optional<std::uint32_t> seed) {
  if (seed) {
    random_.reseed(*seed);
  } else {
    random_.reset();
  }
  runNumber_ = 0;
}

namespace {

// A window run's packet log: one that cannot be written is given up, and
// the run goes on to its figures and plots; why is kept for the warnings
// area. Only file errors: any other stop is the run's.
class LogThatMayFail final : public PacketLog {
 public:
  explicit LogThatMayFail(PacketLog& log) : log_(log) {}

  void create() override {
    guarded([this] { log_.create(); });
  }
  void writePacket(double loggedDelayMs, std::string_view flag) override {
    if (failure_.isEmpty()) guarded([&] { log_.writePacket(loggedDelayMs, flag); });
  }
  void close() override {
    guarded([this] { log_.close(); });
  }
  const QString& failure() const { return failure_; }

 private:
  template <typename Step>
  void guarded(const Step& step) {
    if (!failure_.isEmpty()) return;
    try {
      step();
    } catch (const RunError& error) {
      if (error.kind() != RunErrorKind::kFileError) throw;
      failure_ = QString::fromStdString(error.what());
    }
  }

  PacketLog& log_;
  QString failure_;
};

}  // namespace

QString WindowSession::logFolderProblem(const QString& folder) {
  const QByteArray probe =
      QDir(folder).filePath(QStringLiteral(".linkwright-log-probe-XXXXXX")).toLocal8Bit();
  std::string name(probe.constData(), static_cast<std::size_t>(probe.size()));
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return QString::fromStdString(fileErrorReason(errno));
  ::close(fd);
  ::unlink(name.c_str());
  return {};
}

WindowSession::RunOutcome WindowSession::run(const Scenario& scenario, const RunViews& views) {
  const std::int64_t number = ++runNumber_;
  auto record = std::make_unique<RunRecord>(number, scenario, random_, views.decimalSeparator);
  QElapsedTimer timer;
  timer.start();
  PacketLogFile fileLog(logPath().toStdString(), views.decimalSeparator);
  NullPacketLog noLog;
  LogThatMayFail guardedLog(fileLog);
  PacketLog& log = logEnabled_ ? static_cast<PacketLog&>(guardedLog) : noLog;
  DelayBudgetRecorder delayRecorder;
  RunOutputs outputs{log,
                     views.delayCanvas,
                     views.qualityCanvas,
                     record->fieldsTarget(views.fields),
                     views.decimalSeparator,
                     record.get(),
                     &delayRecorder};
  RunOutcome outcome;
  runPending_ = true;
  emit runningChanged(true);
  // The window keeps answering while the worker runs; the worker takes the
  // sequence as a run here would, so its figures are the same.
  QEventLoop waiting;
  std::thread worker([&] {
    try {
      outcome.summary = runSimulation(scenario, classicCallLength(scenario.zoom), random_, outputs);
      record->finish(*outcome.summary, timer.elapsed());
    } catch (const RunError& error) {
      outcome.failure = QString::fromStdString(error.what());
      outcome.faultControl = QString::fromStdString(error.controlName());
    } catch (const std::exception& error) {
      // A RunError names the setting and its text; anything else is shown as
      // it comes, and the window carries on either way.
      outcome.failure = QString::fromStdString(error.what());
    }
    QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
  });
  waiting.exec();
  // The loop also ends when the program quits: the run still ends first.
  worker.join();
  if (outcome.summary) lastGood_ = std::move(record);
  outcome.logFailure = guardedLog.failure();
  lastFailure_ = outcome.failure;
  lastLogFailure_ = outcome.logFailure;
  runPending_ = false;
  emit runningChanged(false);
  return outcome;
}

WindowSession::BatchOutcome WindowSession::runSeveral(const Scenario& scenario, std::int64_t runs,
                                                      char decimalSeparator) {
  BatchOutcome outcome;
  outcome.firstRun = runNumber_ + 1;
  SummarySinks sinks(decimalSeparator, outcome.table);
  try {
    outcome.stop = runBatch(scenario, classicCallLength(scenario.zoom), random_, runs, sinks);
  } catch (const std::exception& error) {
    outcome.stop = BatchStop{1, std::nullopt, error.what()};
  }
  outcome.runsMade = outcome.stop ? outcome.stop->run - 1 : runs;
  runNumber_ += outcome.stop ? outcome.stop->run : runs;
  return outcome;
}

bool WindowSession::startRunSeveral(const Scenario& scenario, std::int64_t runs,
                                    char decimalSeparator) {
  if (isBusy()) return false;
  cancelBatch_ = false;
  batchDone_ = 0;
  batchPending_ = true;
  const std::int64_t first = runNumber_ + 1;
  batchThread_ = std::thread([this, scenario, runs, decimalSeparator, first] {
    auto outcome = std::make_shared<BatchOutcome>();
    outcome->firstRun = first;
    SummarySinks sinks(decimalSeparator, outcome->table, &cancelBatch_, &batchDone_);
    try {
      outcome->stop = runBatch(scenario, classicCallLength(scenario.zoom), random_, runs, sinks);
      outcome->runsMade = outcome->stop ? outcome->stop->run - 1 : runs;
    } catch (const BatchCancelled&) {
      outcome->cancelled = true;
      outcome->runsMade = batchDone_.load();
    } catch (const std::exception& error) {
      outcome->runsMade = batchDone_.load();
      outcome->stop = BatchStop{outcome->runsMade + 1, std::nullopt, error.what()};
    }
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
          if (batchThread_.joinable()) batchThread_.join();
          // A run that stopped took its draws, as a stopped Run does.
          runNumber_ += outcome->runsMade + (outcome->stop ? 1 : 0);
          batchPending_ = false;
          emit batchFinished(*outcome);
        },
        Qt::QueuedConnection);
  });
  return true;
}

void WindowSession::stopBatch() {
  cancelBatch_ = true;
  if (batchThread_.joinable()) batchThread_.join();
}

QString WindowSession::logPath() const {
  const QString name = QStringLiteral("logfile.dat");
  return logFolder_.isEmpty() ? name : QDir(logFolder_).filePath(name);
}

void WindowSession::setCurrentFile(const QString& path) {
  if (path == currentFile_) return;
  currentFile_ = path;
  emit currentFileChanged(path);
}

void WindowSession::setModified(bool modified) {
  if (modified == modified_) return;
  modified_ = modified;
  emit modifiedChanged(modified);
}

}  // namespace linkwright
