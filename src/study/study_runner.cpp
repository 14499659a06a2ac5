/*
 * Runs a study's grid points and turns each point's runs into a StudyRow. runStudy picks one
 * shard's points (every shardCount-th point, from shardIndex) and hands them to runStudyPoints,
 * which runs them on the calling thread or on worker threads and gives the rows to the sink in
 * point order. A point's runs come from the request's evaluator or from runBatch through
 * StudySinks, and PointRuns gathers their figure values, first-pass statistics and precision
 * check, with finish called after the last add. A set cancel flag throws StudyCancelled between
 * runs, which drops the point's row whole.
 */
#include "study/study_runner.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "metrics/sample_statistics_builder.h"
#include "output/field_texts.h"
#include "output/packet_log_file.h"
#include "output/plot_call_length.h"
#include "run/figure_catalogue.h"
#include "scenario/codec_table.h"
#include "scenario/settings_layer.h"
#include "study/precision_check.h"

namespace linkwright {

namespace {

// Zero-padded, so the names sort by point and then run: point 7, run 3 gives
// "point-0007-run-03.dat" inside the directory.
std::string logPath(const std::string& directory, std::size_t point, std::int64_t run) {
  char name[64];
  std::snprintf(name, sizeof name, "point-%04zu-run-%02lld.dat", point,
                static_cast<long long>(run));
  return directory + "/" + name;
}

// Thrown between two runs of a point once the study's cancel flag is set, so
// a cancel does not wait for a long point to end.
struct StudyCancelled {};

// A point's runs as they end: kept in a store, with the first pass of each
// figure's statistics and the precision check taken on the way.
class PointRuns {
 public:
  // One column per catalogue figure in the store, the totals and the scratch values; with a
  // precision target its figure is looked up once here, and that target must name a figure.
  explicit PointRuns(const StudyRequest& request)
      : store_(std::make_shared<RunFigureStore>(figureCatalogue().size(), request.runStore)),
        totals_(figureCatalogue().size()),
        values_(figureCatalogue().size()) {
    if (request.precision) {
      check_.emplace(*request.precision);
      checkedFigure_ = figureIndex(*request.precision->figure);
    }
  }

  // One ended run; nullptr: a run that gives no value.
  void add(const RunSummary* summary) {
    // values_ is reused for every run; a null summary leaves every figure empty, yet the run is
    // still appended to the store.
    const auto figures = figureCatalogue();
    for (std::size_t i = 0; i < figures.size(); ++i) {
      values_[i] = summary ? figures[i].value(*summary) : std::nullopt;
      if (values_[i]) totals_[i].add(*values_[i]);
    }
    store_->append(values_);
    if (check_) check_->add(values_[checkedFigure_]);
  }

  // Only with a precision target: check_ is set only then.
  bool precisionReached() { return check_->reached(*store_, checkedFigure_); }

  // The statistics, by a second pass over the stored runs for all figures at
  // once, and the runs themselves.
  void finish(StudyRow& row) {
    // The second pass over the store happens only if some figure's builder asks for deviations.
    bool deviations = false;
    for (const SampleStatisticsBuilder& total : totals_) deviations |= total.wantsDeviations();
    if (deviations) {
      for (auto reader = store_->reader(); reader.next();) {
        for (std::size_t i = 0; i < totals_.size(); ++i) {
          if (!totals_[i].wantsDeviations()) continue;
          if (const std::optional<double> value = reader.value(i)) totals_[i].addDeviation(*value);
        }
      }
    }
    row.statistics.clear();
    row.statistics.reserve(totals_.size());
    for (const SampleStatisticsBuilder& total : totals_)
      row.statistics.push_back(total.statistics());
    // The row shares the store rather than copying it.
    row.samples = store_;
  }

 private:
  std::shared_ptr<RunFigureStore> store_;
  std::vector<SampleStatisticsBuilder> totals_;
  std::vector<std::optional<double>> values_;  // the run being added
  std::optional<PrecisionCheck> check_;
  std::size_t checkedFigure_ = 0;
};

// A point's runs draw nothing and log to nothing, or to a file per run.
class StudySinks final : public BatchSinks {
 public:
  StudySinks(const StudyRequest& request, std::size_t point, StudyRow& row, PointRuns& runs,
             const std::atomic<bool>* cancel)
      : request_(request), point_(point), cancel_(cancel), row_(row), runs_(runs) {}

  // Each call replaces the previous run's file log and clears the delay recorder, so nothing
  // carries from one run into the next.
  RunOutputs& outputsFor(std::int64_t, bool) override {
    // Before the run draws anything: the row is dropped whole.
    if (cancel_ != nullptr && cancel_->load()) throw StudyCancelled{};
    PacketLog* log = &nullLog_;
    if (request_.logDirectory) {
      // Counted by the row, as the runs added for precision come one batch each.
      fileLog_.emplace(logPath(*request_.logDirectory, point_, row_.runs + 1),
                       request_.logDecimalSeparator);
      log = &*fileLog_;
    }
    delayRecorder_.clear();
    outputs_.emplace(
        RunOutputs{*log, fields_, request_.logDecimalSeparator, nullptr, &delayRecorder_});
    return *outputs_;
  }

  // The store gets the run before the row counts it, matching the evaluator path.
  void runEnded(std::int64_t, const RunSummary& summary) override {
    runs_.add(&summary);
    ++row_.runs;
  }

 private:
  const StudyRequest& request_;
  std::size_t point_;
  const std::atomic<bool>* cancel_;
  NullPacketLog nullLog_;
  std::optional<PacketLogFile> fileLog_;
  FieldTexts fields_;
  DelayBudgetRecorder delayRecorder_;  // for the mouth-to-ear figures
  std::optional<RunOutputs> outputs_;
  StudyRow& row_;
  PointRuns& runs_;
};

}  // namespace

// Zero jobs means one per hardware thread, and at least one, since hardware_concurrency may report
// 0.
unsigned effectiveJobs(unsigned jobs) {
  if (jobs > 0) return jobs;
  return std::max(1u, std::thread::hardware_concurrency());
}

// Settings are applied in axis order, stopping at whichever of axes and values runs out first.
Scenario pointScenario(const StudyRequest& request, const std::vector<std::string>& values) {
  Scenario scenario = request.base;
  for (std::size_t i = 0; i < request.axes.size() && i < values.size(); ++i) {
    setSettingText(scenario, request.axes[i].setting->name, values[i]);
  }
  return scenario;
}

StudyRow runStudyPoint(const StudyRequest& request, std::size_t point,
                       const std::vector<std::string>& values, const std::atomic<bool>* cancel) {
  StudyRow row;
  row.point = point;
  row.values = values;
  PointRuns runs(request);
  const Scenario scenario = pointScenario(request, values);
  // An evaluator replaces runBatch: no stop and no precision loop, and the cancel flag is checked
  // before each summary is added.
  if (request.evaluator) {
    request.evaluator(scenario, [&](const RunSummary* summary) {
      if (cancel != nullptr && cancel->load()) throw StudyCancelled{};
      runs.add(summary);
      ++row.runs;
    });
    runs.finish(row);
    return row;
  }
  // The call lasts the given duration or, without one, spans the plot width at the scenario's
  // zoom.
  const CallLength length =
      request.durationSeconds
          ? callLengthForDuration(*request.durationSeconds, scenario.zoom)
          : callLengthAcross(static_cast<float>(request.plotWidthTwips), scenario.zoom);
  StudySinks sinks(request, point, row, runs, cancel);
  // One source for the whole point, so the precision runs continue its sequence.
  std::optional<RandomSource> random;
  if (request.seed) {
    random.emplace(*request.seed);
  } else {
    random.emplace();
  }
  row.stop = runBatch(scenario, length, *random, request.runs, sinks);
  if (request.precision) {
    // One run more at a time on the same sequence, so that the row stays
    // the --summary of its run count.
    while (!row.stop && row.runs < request.precision->maxRuns && !runs.precisionReached()) {
      row.stop = runBatch(scenario, length, *random, 1, sinks);
      if (row.stop) row.stop->run = row.runs + 1;
    }
    // A point ended by a stop never counts as reached.
    row.reached = !row.stop && runs.precisionReached();
  }
  runs.finish(row);
  return row;
}

// The ceiling of (grid − index) / count: a grid of 10, shard 3 of 4, holds points 3 and 7, and (10
// − 3 + 3) / 4 = 2; an index past the grid holds none.
std::size_t shardPointCount(const StudyRequest& request, std::size_t gridPoints) {
  if (request.shardIndex >= gridPoints) return 0;
  return (gridPoints - request.shardIndex + request.shardCount - 1) / request.shardCount;
}

bool runStudy(const StudyRequest& request, const StudyRowSink& sink, const StudyControl& control) {
  const std::size_t grid = gridPointCount(request.axes, "--sweep");
  return runStudyPoints(
      request, shardPointCount(request, grid),
      [&](std::size_t k) {
        // The shard's k-th point, so k = 1 of shard 3/4 is grid point 7.
        const std::size_t point = request.shardIndex + k * request.shardCount;
        return std::pair{point, gridPointValues(request.axes, point)};
      },
      sink, control);
}

bool runStudyPoints(const StudyRequest& request, std::size_t count,
                    const StudyPointSource& valuesOf, const StudyRowSink& sink,
                    const StudyControl& control) {
  // Never more jobs than points; zero points leaves zero jobs, and the serial loop returns true at
  // once.
  const std::size_t jobs = std::min<std::size_t>(effectiveJobs(request.jobs), count);
  if (jobs <= 1) {
    // One job runs on the calling thread: no hand-over per point.
    for (std::size_t k = 0; k < count; ++k) {
      auto [point, values] = valuesOf(k);
      StudyRow row;
      try {
        row = runStudyPoint(request, point, values, control.cancel);
      } catch (const StudyCancelled&) {
        return false;
      }
      sink(row);
      if (control.progress) control.progress(StudyProgress{k + 1, count});
      // A cancel seen after the last point loses nothing, so it still counts as finished.
      if (control.cancel != nullptr && control.cancel->load()) return k + 1 == count;
    }
    return true;
  }
  // Workers run ahead of the row being delivered by at most this many points,
  // so memory stays flat however many points there are.
  const std::size_t window = 2 * jobs + 2;

  std::mutex mutex;
  std::condition_variable workAllowed;
  std::condition_variable rowReady;
  std::size_t nextToClaim = 0;
  std::size_t delivered = 0;
  bool stopping = false;
  bool workerCancelled = false;
  std::exception_ptr workerFailure;
  std::map<std::size_t, StudyRow> ready;

  const auto work = [&] {
    while (true) {
      std::size_t k = 0;
      {
        std::unique_lock lock(mutex);
        // Waits until the claim would fall inside the window; past the count it returns instead of
        // claiming.
        workAllowed.wait(lock, [&] { return stopping || nextToClaim < delivered + window; });
        if (stopping || nextToClaim >= count) return;
        k = nextToClaim++;
      }
      try {
        auto [point, values] = valuesOf(k);
        StudyRow row = runStudyPoint(request, point, values, control.cancel);
        std::lock_guard lock(mutex);
        // Keyed by k, since points end out of order.
        ready.emplace(k, std::move(row));
      } catch (const StudyCancelled&) {
        std::lock_guard lock(mutex);
        workerCancelled = true;
        stopping = true;
        workAllowed.notify_all();
      } catch (...) {
        std::lock_guard lock(mutex);
        // Only the first failure is kept; every worker stops claiming after it.
        if (!workerFailure) workerFailure = std::current_exception();
        stopping = true;
        workAllowed.notify_all();
      }
      // Wakes the deliverer after a failure or cancel too, so it can stop waiting.
      rowReady.notify_one();
    }
  };

  std::vector<std::thread> threads;
  threads.reserve(jobs);
  for (std::size_t i = 0; i < jobs; ++i) threads.emplace_back(work);
  const auto stopThreads = [&] {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    workAllowed.notify_all();
    for (std::thread& thread : threads) thread.join();
  };

  bool cancelled = false;
  try {
    while (delivered < count) {
      StudyRow row;
      {
        std::unique_lock lock(mutex);
        // Rows already ready are delivered even after a worker's cancel; only a gap at the next
        // row ends the run as cancelled.
        rowReady.wait(
            lock, [&] { return workerFailure || workerCancelled || ready.contains(delivered); });
        if (workerFailure) break;
        if (!ready.contains(delivered)) {
          cancelled = true;
          break;
        }
        auto found = ready.find(delivered);
        row = std::move(found->second);
        ready.erase(found);
        ++delivered;
      }
      // Delivering moved the window, so waiting workers may claim again.
      workAllowed.notify_all();
      sink(row);
      if (control.progress) control.progress(StudyProgress{delivered, count});
      if (control.cancel != nullptr && control.cancel->load()) {
        cancelled = delivered < count;
        break;
      }
    }
  } catch (...) {
    stopThreads();
    throw;
  }
  stopThreads();
  // Joined first, so no worker outlives the shared state before its failure is thrown.
  if (workerFailure) std::rethrow_exception(workerFailure);
  return !cancelled;
}

}  // namespace linkwright
