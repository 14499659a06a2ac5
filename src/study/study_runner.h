#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "output/canvas_geometry.h"
#include "run/run_simulation.h"
#include "scenario/scenario.h"
#include "study/precision_target.h"
#include "study/run_figure_store.h"
#include "study/study_axis.h"
#include "study/study_row.h"

namespace linkwright {

// One result that stands for a run of a point; nullptr: a run that gives no
// value (a capture's stream that cannot be rated at this point).
using StudyRunSink = std::function<void(const RunSummary* summary)>;

// Evaluates a point otherwise than by running the model: calls `addRun` once
// for each result that stands for a run, in the same order at every point,
// so that runs pair across points (a capture's streams, each rated at the
// point's scenario). Called on several threads at once when jobs > 1.
using StudyPointEvaluator = std::function<void(const Scenario& point, const StudyRunSink& addRun)>;

// A study: the settings every point shares, the swept settings, and how each
// point runs.
struct StudyRequest {
  Scenario base;
  std::vector<StudyAxis> axes;                     // a grid, the first axis varying slowest
  std::int64_t runs = 10;                          // per point
  std::optional<std::uint32_t> seed;               // each point starts RandomSource(seed) afresh
  double plotWidthTwips = kDelayCanvasWidthTwips;  // sets the packet count with hscale
  std::optional<double> durationSeconds;           // instead of plotWidthTwips, per point's hscale
  std::optional<std::string> logDirectory;         // DIR/point-0003-run-02.dat; none: no log
  char logDecimalSeparator = '.';
  unsigned jobs = 0;           // points run at once; 0: every core
  std::size_t shardIndex = 0;  // only the points whose index is shardIndex modulo shardCount
  std::size_t shardCount = 1;
  // Runs added to each point, on its sequence, until the figure is this
  // sure; `runs` is then the number to start from.
  std::optional<PrecisionTarget> precision;
  // None: each point runs the model `runs` times as above. Given: it rates
  // the points, and runs, seed, the call length, logs and precision are unused.
  StudyPointEvaluator evaluator;
  // Where each point keeps its runs until its row is made.
  RunStoreOptions runStore;
};

struct StudyProgress {
  std::size_t done = 0;
  std::size_t total = 0;
};

// Optional ways to follow and stop a study. The progress callback is called on
// the thread that called runStudy, between rows; the cancel flag is read there
// and by every worker, between runs.
struct StudyControl {
  std::function<void(const StudyProgress&)> progress;
  const std::atomic<bool>* cancel = nullptr;  // true: no further row, checked between runs
};

using StudyRowSink = std::function<void(const StudyRow&)>;

// The scenario of a point: the base with the axes' values set.
Scenario pointScenario(const StudyRequest& request, const std::vector<std::string>& values);

// The runs of one point, on a RandomSource of its own, seeded as the command
// line seeds it: the figures equal those of `--runs N --seed S --summary`,
// N the runs it made (more than request.runs under a precision target).
// A set `cancel` flag stops it between two runs by an exception of the
// runner's own, which runStudy turns into a cancelled study.
StudyRow runStudyPoint(const StudyRequest& request, std::size_t point,
                       const std::vector<std::string>& values,
                       const std::atomic<bool>* cancel = nullptr);

// Every point of the request's grid (of its shard), run on request.jobs
// threads; rows go to `sink` in point order on the calling thread, holding
// only a few rows at a time. False when the cancel flag stopped the study.
// Exceptions from the sink pass through once the threads have stopped.
bool runStudy(const StudyRequest& request, const StudyRowSink& sink,
              const StudyControl& control = {});

// The same for any list of points: `count` points, `valuesOf(k)` giving the
// k-th point's index and values.
using StudyPointSource =
    std::function<std::pair<std::size_t, std::vector<std::string>>(std::size_t)>;
bool runStudyPoints(const StudyRequest& request, std::size_t count,
                    const StudyPointSource& valuesOf, const StudyRowSink& sink,
                    const StudyControl& control = {});

// The points of the request's shard: how many, and the grid index of the k-th.
std::size_t shardPointCount(const StudyRequest& request, std::size_t gridPoints);

unsigned effectiveJobs(unsigned jobs);

}  // namespace linkwright
