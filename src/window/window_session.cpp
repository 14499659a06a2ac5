#include "window/window_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <exception>

#include "engine/run_error.h"
#include "output/canvas_geometry.h"
#include "output/field_texts.h"
#include "output/null_canvas.h"
#include "output/packet_log_file.h"
#include "run/run_simulation.h"
#include "window/run_record.h"

namespace linkwright {

namespace {

// Each run of a batch draws on nothing and logs nothing; only its figures
// are kept for the summary table.
class SummarySinks final : public BatchSinks {
 public:
  SummarySinks(char separator, SummaryTable& table) : separator_(separator), table_(table) {}

  RunOutputs& outputsFor(std::int64_t, bool) override {
    fields_ = FieldTexts{};
    delayRecorder_.clear();
    outputs_.emplace(
        RunOutputs{log_, delay_, quality_, fields_, separator_, nullptr, &delayRecorder_});
    return *outputs_;
  }
  void runEnded(std::int64_t, const RunSummary& summary) override { table_.addRun(summary); }

 private:
  char separator_;
  SummaryTable& table_;
  NullPacketLog log_;
  NullCanvas delay_{kDelayCanvasWidthTwips, kDelayCanvasHeightTwips};
  NullCanvas quality_{kQualityCanvasWidthTwips, kQualityCanvasHeightTwips};
  FieldTexts fields_;
  DelayBudgetRecorder delayRecorder_;  // for the mouth-to-ear rows
  std::optional<RunOutputs> outputs_;
};

}  // namespace

WindowSession::WindowSession(RandomSource& random, QObject* parent)
    : QObject(parent), random_(random) {}

WindowSession::~WindowSession() = default;

void WindowSession::reseed(std::optional<std::uint32_t> seed) {
  if (seed) {
    random_.reseed(*seed);
  } else {
    random_.reset();
  }
  runNumber_ = 0;
}

WindowSession::RunOutcome WindowSession::run(const Scenario& scenario, const RunViews& views) {
  const std::int64_t number = ++runNumber_;
  auto record = std::make_unique<RunRecord>(number, scenario, random_, views.decimalSeparator);
  QElapsedTimer timer;
  timer.start();
  PacketLogFile log(logPath().toStdString(), views.decimalSeparator);
  DelayBudgetRecorder delayRecorder;
  RunOutputs outputs{log,
                     views.delayCanvas,
                     views.qualityCanvas,
                     record->fieldsTarget(views.fields),
                     views.decimalSeparator,
                     record.get(),
                     &delayRecorder};
  RunOutcome outcome;
  try {
    const RunSummary summary = runSimulation(scenario, kClassicCallLength, random_, outputs);
    record->finish(summary, timer.elapsed());
    lastGood_ = std::move(record);
    outcome.summary = summary;
  } catch (const RunError& error) {
    outcome.failure = QString::fromStdString(error.what());
    outcome.faultControl = QString::fromStdString(error.controlName());
  } catch (const std::exception& error) {
    // A RunError names the setting and its text; anything else is shown as
    // it comes, and the window carries on either way.
    outcome.failure = QString::fromStdString(error.what());
  }
  lastFailure_ = outcome.failure;
  return outcome;
}

WindowSession::BatchOutcome WindowSession::runSeveral(const Scenario& scenario, std::int64_t runs,
                                                      char decimalSeparator) {
  BatchOutcome outcome;
  outcome.firstRun = runNumber_ + 1;
  SummarySinks sinks(decimalSeparator, outcome.table);
  try {
    outcome.stop = runBatch(scenario, kClassicCallLength, random_, runs, sinks);
  } catch (const std::exception& error) {
    outcome.stop = BatchStop{1, std::nullopt, error.what()};
  }
  runNumber_ += outcome.stop ? outcome.stop->run : runs;
  return outcome;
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
