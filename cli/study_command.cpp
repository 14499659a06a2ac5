/*
 * Runs a study (sweep, compare or find) and the merge of shard files from the command line.
 * runStudyCommand builds a StudyRequest and a manifest from the resolved scenario and options,
 * writes the manifest to --manifest and, for JSON lines, as the first record, then hands off to
 * runSweep, runCompare or runFind. Each of these drives the study engine with a progress bar,
 * prints rows in the chosen format, and reports stopped points on standard error, returning 1 when
 * any point stopped. checkStudy refuses option mixes that a study cannot take and checks plot
 * widths, studyValueWarnings collects warnings for values that do not fit, and runMergeCommand
 * joins shards onto standard output.
 */
#include "study_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <span>

#include "base/file_writing.h"
#include "base/message_text.h"
#include "base/partial_files.h"
#include "decimal_separator.h"
#include "output/plot_call_length.h"
#include "report/best_point_report.h"
#include "report/comparison_table.h"
#include "report/search_table.h"
#include "report/study_description.h"
#include "run/figure_catalogue.h"
#include "scenario/codec_table.h"
#include "scenario/setting_warning.h"
#include "scenario/settings_layer.h"
#include "study/best_point.h"
#include "study/call_limit.h"
#include "study/study_manifest.h"
#include "study/study_merge.h"
#include "study/study_runner.h"
#include "study/threshold_search.h"
#include "study_plot.h"
#include "study_progress_bar.h"
#include "usage_error.h"

namespace linkwright {

namespace {

// Every message goes to standard error with the program's name in front.
void report(const std::string& message) {
  std::cerr << "linkwright-cli: " << message << '\n';
}

// Builds "name=value" pairs, bounded by both sizes. For example, axes LocalLanOccup and Jitter
// with values 40 and 5, at point 3, run 7, give "point 3 (LocalLanOccup=40 Jitter=5) run 7
// stopped: ...".
void reportStop(const StudyRow& row, const std::vector<StudyAxis>& axes) {
  std::string where;
  for (std::size_t i = 0; i < axes.size() && i < row.values.size(); ++i) {
    where += (i ? " " : "") + std::string(axes[i].setting->name) + "=" + row.values[i];
  }
  report("point " + std::to_string(row.point) + " (" + where + ") run " +
         std::to_string(row.stop->run) + " stopped: " + row.stop->detail);
}

// A point that ran to --max-runs without the interval asked for is said
// once, with the half-width it reached; the row carries it too.
void reportShortfall(const StudyRow& row, const StudyRequest& request) {
  // Says nothing without --precision, for a stopped point (which reportStop covers), or when
  // `reached` is true or unset.
  if (!request.precision || row.stop || row.reached.value_or(true)) return;
  const PrecisionTarget& target = *request.precision;
  const SampleStatistics& statistics = row.statistics[figureIndex(*target.figure)];
  std::string where;
  for (std::size_t i = 0; i < request.axes.size() && i < row.values.size(); ++i) {
    where += (i ? " " : "") + std::string(request.axes[i].setting->name) + "=" + row.values[i];
  }
  // The half-width is half of the interval's span: for example, 10.2 to 11.0 gives 0.4.
  const std::string reached =
      statistics.intervalLow && statistics.intervalHigh
          ? "a half-width of " +
                studyNumberText((*statistics.intervalHigh - *statistics.intervalLow) / 2)
          : "no interval";
  report("point " + std::to_string(row.point) + " (" + where + ") stopped at --max-runs " +
         std::to_string(target.maxRuns) + " with " + reached + " for " +
         std::string(target.figure->key) + ", not " + studyNumberText(target.halfWidth));
}

// The reached column's cell: under --precision, whether the point met it.
std::vector<std::string> reachedCells(const StudyRow& row) {
  // No cell at all without --precision, matching a row format that was built without the reached
  // column.
  if (!row.reached) return {};
  return {*row.reached ? "yes" : "no"};
}

// --runs defaults to 10. With a capture, each stream counts as one run: the run count becomes the
// capture's stream count whatever --runs gave, and the request takes the capture's evaluator.
StudyRequest requestOf(const Scenario& scenario, const CommandLineOptions& options,
                       const CaptureStudy* capture) {
  const StudyOptions& study = *options.study;
  StudyRequest request;
  request.base = scenario;
  request.axes = study.axes;
  request.runs = options.runsGiven ? options.runs : 10;
  request.seed = options.seed;
  request.plotWidthTwips = options.plotWidthTwips;
  request.durationSeconds = options.durationSeconds;
  request.logDirectory = study.logDirectory;
  request.logDecimalSeparator = environmentDecimalSeparator();
  request.jobs = study.jobs;
  request.shardIndex = study.shardIndex;
  request.shardCount = study.shardCount;
  request.precision = study.precision;
  if (capture != nullptr) {
    request.evaluator = capture->evaluator;
    request.runs = static_cast<std::int64_t>(capture->streams);
  }
  return request;
}

// --best after a sweep's rows: text after a blank line for tsv and the
// table, on standard error for csv (so the file stays one table), a last
// object for JSON lines.
void printBestPoint(const std::vector<StudyRow>& rows, const std::vector<FigureRuns>& runs,
                    const std::vector<StudyAxis>& axes, const FigureInfo& figure,
                    StudyFormat format, StandardOutput& out) {
  // The best point is judged on the paired per-run values of each point, not only on the rows'
  // statistics.
  const BestPoint best = findBestPoint(rows, figureIndex(figure), runs);
  switch (format) {
    case StudyFormat::kJsonl:
      out.writeLine(bestPointRecord(best, rows, axes, figure));
      break;
    case StudyFormat::kCsv:
      for (const std::string& line : bestPointLines(best, rows, axes, figure))
        std::cerr << line << '\n';
      break;
    case StudyFormat::kTsv:
    case StudyFormat::kTable:
      out.writeLine("");
      for (const std::string& line : bestPointLines(best, rows, axes, figure)) out.writeLine(line);
      break;
  }
}

// Records every setting's value in --set form, so the manifest states the whole scenario. A --find
// range is recorded as an axis of two values, low and high. The shard is recorded only when the
// run is sharded, and the figures are the whole catalogue unless --figure chose some by index.
StudyManifest manifestOf(const Scenario& scenario, const CommandLineOptions& options,
                         const StudyRequest& request, const CaptureStudy* capture) {
  const StudyOptions& study = *options.study;
  StudyManifest manifest;
  manifest.version = LINKWRIGHT_VERSION;
  manifest.commandLine = options.commandLine;
  manifest.study = study.kind == StudyKind::kSweep     ? "sweep"
                   : study.kind == StudyKind::kCompare ? "compare"
                                                       : "find";
  if (capture != nullptr) manifest.capture = capture->capture;
  for (const SettingInfo& setting : allSettings()) {
    manifest.settings.emplace_back(setting.name, settingValueText(scenario, setting));
  }
  manifest.seed = request.seed;
  manifest.runs = request.runs;
  manifest.plotWidthTwips = options.plotWidthTwips;
  manifest.durationSeconds = options.durationSeconds;
  if (request.precision) {
    manifest.precision =
        StudyManifestPrecision{std::string(request.precision->figure->key),
                               request.precision->halfWidth, request.precision->maxRuns};
  }
  for (const StudyAxis& axis : request.axes) {
    manifest.axes.push_back({std::string(axis.setting->name), axis.values});
  }
  if (study.range) {
    manifest.axes.push_back(
        {std::string(study.range->setting->name),
         {studyNumberText(study.range->low), studyNumberText(study.range->high)}});
  }
  if (options.study->shardCount > 1 || options.study->shardIndex > 0) {
    manifest.shard = StudyShard{study.shardIndex, study.shardCount};
  }
  if (options.figures.empty()) {
    for (const FigureInfo& figure : figureCatalogue()) manifest.figures.emplace_back(figure.key);
  } else {
    for (const std::size_t index : options.figures) {
      manifest.figures.emplace_back(figureCatalogue()[index].key);
    }
  }
  manifest.format = study.formatName;
  return manifest;
}

// Takes the plot's axes, runs, seed and threshold from the request and study options. With a
// capture, the description and caption name the capture and its streams instead of the path's
// settings.
StudyPlotRequest plotRequest(const StudyRequest& request, const StudyOptions& study,
                             const Scenario& scenario, const CaptureStudy* capture = nullptr) {
  StudyPlotRequest plot;
  plot.files = study.plotFiles;
  plot.axes = request.axes;
  plot.figure = study.plotFigure;
  plot.pathDescription = studyPathDescription(scenario, request.axes);
  plot.callLimit = studyCallLimit(scenario, request.axes);
  plot.runs = request.runs;
  plot.seed = request.seed;
  plot.threshold = study.until;
  plot.title = study.plotTitle;
  plot.widthPixels = study.plotWidthPixels;
  plot.heightPixels = study.plotHeightPixels;
  if (capture != nullptr) {
    // The path's settings did not make these numbers: the capture did.
    plot.pathDescription = "capture " + capture->capture.file;
    plot.caption = capture->streams == 1
                       ? "Its 1 stream a point"
                       : "Means of its " + std::to_string(capture->streams) +
                             " streams a point; bars: 95 % confidence intervals (Student t)";
  }
  return plot;
}

int runSweep(const StudyRequest& request, const CommandLineOptions& options, StandardOutput& out,
             const Scenario& scenario, const CaptureStudy* capture) {
  const StudyOptions& study = *options.study;
  const StudyRowFormat format(
      study.format, request.axes, options.figures,
      request.precision ? std::vector<std::string>{"reached"} : std::vector<std::string>{});
  const bool table = study.format == StudyFormat::kTable;
  std::vector<std::vector<std::string>> extras;
  // Only tsv and csv print a header line here. The table writes its header through tableLines, and
  // JSON lines opened with the manifest record.
  if (study.header && study.format == StudyFormat::kTsv) out.writeLine(format.headerLine());
  if (study.header && study.format == StudyFormat::kCsv) out.writeLine(format.headerLine());
  bool anyStopped = false;
  std::vector<StudyRow> kept;
  // --best pairs its figure's runs of every point: one column, every point's
  // runs after the last's, so a long sweep holds one temporary file, not one
  // a point, and memory stays flat in the run count.
  std::optional<RunFigureStore> bestRuns;
  std::vector<FigureRuns> keptRuns;
  // One column only: the --best figure's value for each run.
  if (study.best != nullptr) bestRuns.emplace(1, request.runStore);
  {
    StudyProgressBar bar;
    StudyControl control;
    control.progress = [&](const StudyProgress& progress) { bar.update(progress); };
    runStudy(
        request,
        [&](const StudyRow& row) {
          bar.clear();  // a row never shares a terminal line with the bar
          // The table is aligned over every row, so it waits for the last.
          if (!table) out.writeLine(format.rowLine(row, reachedCells(row)));
          if (row.stop) {
            anyStopped = true;
            bar.clear();
            reportStop(row, request.axes);
          }
          reportShortfall(row, request);
          // Rows are kept only when a plot, the aligned table or --best needs them after the study
          // ends.
          if (!study.plotFiles.empty() || table || study.best) {
            // The plot and the table need the statistics only; --best pairs
            // its figure's runs, copied to its own store. The row's store
            // goes with the row.
            StudyRow summary = row;
            // Dropping the samples leaves each kept row holding statistics only.
            summary.samples.reset();
            if (bestRuns) {
              const std::size_t best = figureIndex(*study.best);
              // Records where this point's runs begin in the shared store; endRun is set once they
              // are appended. For example, with 10 runs a point, the first point covers 0 to 10
              // and the second 10 to 20.
              FigureRuns runs{&*bestRuns, 0, bestRuns->runs(), bestRuns->runs()};
              if (row.samples) {
                // Each run appends a one-value row. A run with no value for the figure appends an
                // empty optional, so the runs stay paired by position.
                for (auto reader = row.samples->reader(); reader.next();) {
                  const std::optional<double> value = reader.value(best);
                  bestRuns->append(std::span(&value, 1));
                }
              }
              runs.endRun = bestRuns->runs();
              keptRuns.push_back(runs);
            }
            // Pushed together with the kept row, so extras[i] stays beside kept[i].
            extras.push_back(reachedCells(row));
            kept.push_back(std::move(summary));
          }
        },
        control);
  }
  if (table) {
    for (const std::string& line : format.tableLines(kept, extras, study.header))
      out.writeLine(line);
  }
  if (study.best) printBestPoint(kept, keptRuns, request.axes, *study.best, study.format, out);
  if (!study.plotFiles.empty()) saveStudyPlot(plotRequest(request, study, scenario, capture), kept);
  return anyStopped ? 1 : 0;
}

int runCompare(const StudyRequest& request, const CommandLineOptions& options,
               StandardOutput& out) {
  const StudyOptions& study = *options.study;
  // The compared setting is the last axis, so each sweep point's values
  // arrive together.
  const std::vector<std::string>& values = request.axes.back().values;
  const std::vector<StudyAxis> swept(request.axes.begin(), request.axes.end() - 1);
  std::vector<ComparisonPoint> points;
  std::vector<StudyRow> group;
  std::vector<StudyRow> stopped;
  {
    StudyProgressBar bar;
    StudyControl control;
    control.progress = [&](const StudyProgress& progress) { bar.update(progress); };
    runStudy(
        request,
        [&](const StudyRow& row) {
          group.push_back(row);
          bar.clear();
          reportShortfall(row, request);
          if (row.stop)
            stopped.push_back(
                StudyRow{row.point, row.values, row.runs, row.stop, {}, {}, row.reached});
          if (group.size() < values.size()) return;
          // A point's key is its values minus the last one, which is the compared setting.
          points.push_back(comparisonPoint({row.values.begin(), row.values.end() - 1}, group));
          group.clear();
        },
        control);
  }
  for (const StudyRow& row : stopped) reportStop(row, request.axes);
  // The table format maps to the people layout, and tsv to the comparison's table layout.
  const ComparisonLayout layout = study.format == StudyFormat::kCsv     ? ComparisonLayout::kCsv
                                  : study.format == StudyFormat::kJsonl ? ComparisonLayout::kJsonl
                                  : study.format == StudyFormat::kTable ? ComparisonLayout::kPeople
                                                                        : ComparisonLayout::kTable;
  std::vector<std::string> lines = comparisonLines(points, swept, values, layout, options.figures);
  // Only the CSV layout drops its first line when headers are off.
  if (!study.header && layout == ComparisonLayout::kCsv && !lines.empty()) {
    lines.erase(lines.begin());
  }
  for (const std::string& line : lines) out.writeLine(line);
  return stopped.empty() ? 0 : 1;
}

// --find's tested points as a sweep's rows with a "meets" column, then its
// outcome: text after a blank line for tsv and the table, on standard error
// for csv (so the file stays one table), a last object for JSON lines.
void printSearchRows(const SearchResult& result, const SearchRange& range,
                     const FigureCondition& condition, const CommandLineOptions& options,
                     StandardOutput& out) {
  const StudyOptions& study = *options.study;
  // A single axis: the range's setting, with no fixed values, since the search chooses them.
  const StudyRowFormat format(study.format, {StudyAxis{range.setting, {}}}, options.figures,
                              {"meets"});
  const std::vector<std::string> meets = searchMeets(result, condition);
  if (study.format == StudyFormat::kTable) {
    std::vector<std::vector<std::string>> extras;
    // The table shows "-" where a point has no meets text.
    for (const std::string& text : meets) extras.push_back({text.empty() ? "-" : text});
    for (const std::string& line : format.tableLines(result.rows, extras, study.header))
      out.writeLine(line);
  } else {
    if (study.header && study.format != StudyFormat::kJsonl) out.writeLine(format.headerLine());
    for (std::size_t i = 0; i < result.rows.size(); ++i)
      out.writeLine(format.rowLine(result.rows[i], {meets[i]}));
  }
  switch (study.format) {
    case StudyFormat::kJsonl:
      out.writeLine(searchOutcomeRecord(result, range, condition));
      break;
    case StudyFormat::kCsv:
      for (const std::string& line : searchOutcomeLines(result, range, condition))
        std::cerr << line << '\n';
      break;
    case StudyFormat::kTsv:
    case StudyFormat::kTable:
      out.writeLine("");
      for (const std::string& line : searchOutcomeLines(result, range, condition))
        out.writeLine(line);
      break;
  }
}

// The search's figure: its tested points, threshold, crossing and bracket.
void plotFind(const StudyRequest& request, const StudyOptions& study, const Scenario& scenario,
              const SearchResult& result) {
  StudyPlotRequest plot = plotRequest(request, study, scenario);
  plot.axes = {StudyAxis{study.range->setting, {}}};
  plot.pathDescription = studyPathDescription(scenario, plot.axes);
  plot.callLimit = studyCallLimit(scenario, plot.axes);
  saveSearchPlot(plot, result, *study.range);
}

int runFind(const StudyRequest& request, const CommandLineOptions& options, StandardOutput& out,
            const Scenario& scenario) {
  const StudyOptions& study = *options.study;
  const SearchRange& range = *study.range;
  const FigureCondition& condition = *study.until;
  // The default tolerance is a hundredth of the range: 0 to 50 gives 0.5.
  const double tolerance = study.tolerance ? *study.tolerance : (range.high - range.low) / 100;
  SearchResult result;
  {
    StudyProgressBar bar;
    StudyControl control;
    control.progress = [&](const StudyProgress& progress) { bar.update(progress); };
    result = findThreshold(request, range, condition, tolerance, control);
  }
  // Without --format, the search prints its prose summary from searchLines instead of rows.
  if (study.formatGiven) {
    printSearchRows(result, range, condition, options, out);
  } else {
    for (const std::string& line : searchLines(result, range, condition, options.figures))
      out.writeLine(line);
  }
  if (!study.plotFiles.empty()) plotFind(request, study, scenario, result);
  bool anyStopped = false;
  for (const StudyRow& row : result.rows) {
    if (row.stop) {
      anyStopped = true;
      reportStop(row, {StudyAxis{range.setting, {}}});
    }
  }
  return anyStopped ? 1 : 0;
}

// Without --duration, the plot width is checked at this zoom. With it, applyDuration runs on a
// copy only to throw for an unusable width, leaving the real options unchanged.
void checkWidthAt(const CommandLineOptions& options, int hscale) {
  if (!options.durationSeconds) {
    checkPlotWidth(options, hscale);
    return;
  }
  CommandLineOptions sized = options;
  applyDuration(sized, hscale);
}

}  // namespace

// Derives the plot width from the duration at this zoom. It refuses a width above the maximum, a
// NaN (the negated test catches it), and a width below hscale/10: at hscale 20, anything under 2
// twips.
void applyDuration(CommandLineOptions& options, int hscale) {
  if (!options.durationSeconds) return;
  if (options.plotWidthGiven)
    throw UsageError("--duration and --plot-width both set the call length: give one");
  const double width =
      static_cast<double>(plotWidthForDurationTwips(*options.durationSeconds, hscale));
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%g", *options.durationSeconds);
  if (!(width <= kMaximumPlotWidthTwips) || width / (hscale / 10.0) < 1) {
    throw UsageError("--duration " + std::string(seconds) + " needs a plot width of " +
                     studyNumberText(width) + " twips at hscale " + std::to_string(hscale) +
                     ", outside 1 packet to 1000000 twips");
  }
  options.plotWidthTwips = width;
  options.plotWidthText = studyNumberText(width);
}

void checkStudy(const CommandLineOptions& options, const Scenario& scenario) {
  if (!options.study) return;
  const StudyOptions& study = *options.study;
  if (options.format != OutputFormat::kTable) {
    throw UsageError(
        "--json and --summary print single runs; a study prints its rows with --format");
  }
  if (options.pngPrefix || options.svgPrefix) {
    throw UsageError("--png and --svg draw one run's plots; a study draws with --plot");
  }
  if (options.packetsFile || options.breakdown) {
    throw UsageError(std::string(options.packetsFile ? "--packets" : "--breakdown") +
                     " reports the runs of one scenario; a study reports each point's figures "
                     "in its rows");
  }
  // The starting run count follows the same default of 10 that requestOf uses.
  if (study.precision) {
    const std::int64_t runs = options.runsGiven ? options.runs : 10;
    if (runs < 2) throw UsageError("--precision needs --runs of 2 or more to start from, not 1");
    if (runs > study.precision->maxRuns) {
      throw UsageError("--max-runs " + std::to_string(study.precision->maxRuns) +
                       " is below the --runs " + std::to_string(runs) + " to start from");
    }
  }
  if (!study.plotFiles.empty() && !studyPlotAvailable()) {
    throw UsageError("--plot is not available: this build has no Qt Charts");
  }
  bool zoomSwept = false;
  for (const StudyAxis& axis : study.axes) {
    if (axis.setting->kind != SettingKind::kZoom) continue;
    zoomSwept = true;
    // The width depends on hscale, so each swept zoom value is checked in turn.
    for (const std::string& value : axis.values) checkWidthAt(options, std::stoi(value));
  }
  if (!zoomSwept) checkWidthAt(options, scenario.zoom);
}

std::vector<std::string> studyValueWarnings(const CommandLineOptions& options,
                                            const Scenario& scenario, char decimalSeparator) {
  std::vector<std::string> warnings;
  if (!options.study) return warnings;
  const StudyOptions& study = *options.study;
  // Applies the value to a copy of the scenario and asks for its warning. The option's name is put
  // in front, an identical message is kept only once, and the result tells whether there was a
  // warning.
  const auto check = [&](const char* option, const SettingInfo& setting, const std::string& value) {
    Scenario point = scenario;
    setSettingText(point, setting.name, value);
    const std::string warning = settingWarning(setting, point, decimalSeparator);
    if (warning.empty()) return false;
    const std::string message = std::string(option) + ": " + warning;
    if (std::find(warnings.begin(), warnings.end(), message) == warnings.end()) {
      warnings.push_back(message);
    }
    return true;
  };
  if (study.range) {
    // Every value the search tries lies between its two ends.
    check("--find", *study.range->setting, studyNumberText(study.range->low));
    check("--find", *study.range->setting, studyNumberText(study.range->high));
  }
  for (std::size_t i = 0; i < study.axes.size(); ++i) {
    // A comparison's values are its last axis; any before it are swept.
    const bool compared = study.kind == StudyKind::kCompare && i + 1 == study.axes.size();
    const char* option = compared ? "--compare" : "--sweep";
    const SettingInfo& setting = *study.axes[i].setting;
    // A count is warned of once, at its first value that does not fit: the
    // values after it need more still.
    std::size_t countedPast = 0;
    std::string lastPast;
    for (const std::string& value : study.axes[i].values) {
      if (setting.wholeNumber && countedPast > 0) {
        Scenario point = scenario;
        setSettingText(point, setting.name, value);
        if (!settingWarning(setting, point, decimalSeparator).empty()) {
          ++countedPast;
          lastPast = value;
        }
        continue;
      }
      // The first value of a whole-number setting that warns starts the count, and later failing
      // values only extend it. For example, values 5, 10, 20 and 30 where 20 and 30 fail give a
      // warning for 20 ending "(and so do 1 more value, 30)".
      if (check(option, setting, value) && setting.wholeNumber) countedPast = 1;
    }
    if (countedPast > 1) {
      const std::size_t more = countedPast - 1;
      warnings.back() += " (and so do " + std::to_string(more) +
                         (more == 1 ? " more value, " : " more values, the last ") + lastPast + ")";
    }
  }
  return warnings;
}

// True when the setting is the --find range's setting, an axis's setting, or the named partner of
// an axis's setting.
bool studyReplaces(const CommandLineOptions& options, const SettingInfo& setting) {
  if (!options.study) return false;
  if (options.study->range && options.study->range->setting == &setting) return true;
  return std::any_of(options.study->axes.begin(), options.study->axes.end(),
                     [&](const StudyAxis& axis) {
                       return axis.setting == &setting || axis.setting->partner == setting.name;
                     });
}

int runStudyCommand(const Scenario& scenario, const CommandLineOptions& options,
                    StandardOutput& out, const CaptureStudy* capture) {
  const StudyRequest request = requestOf(scenario, options, capture);
  const StudyManifest manifest = manifestOf(scenario, options, request, capture);
  // A manifest that cannot be written stops the command with status 1 before any point runs.
  if (options.study->manifestFile) {
    const std::string& file = *options.study->manifestFile;
    if (const int error = replaceFileContents(file, studyManifestJson(manifest) + '\n')) {
      report("--manifest " + file + " cannot be written: " + fileErrorReason(error));
      return 1;
    }
  }
  if (options.study->format == StudyFormat::kJsonl) out.writeLine(studyManifestRecord(manifest));
  switch (options.study->kind) {
    case StudyKind::kSweep:
      return runSweep(request, options, out, scenario, capture);
    case StudyKind::kCompare:
      return runCompare(request, options, out);
    case StudyKind::kFind:
      return runFind(request, options, out, scenario);
  }
  // Reached only for a kind outside the enumerators handled above.
  return 1;
}

int runMergeCommand(const std::vector<std::string>& files, StandardOutput& out) {
  // Into a file that can be cut back, the merge reads its shards once and
  // writes as it checks; a refusal then takes back what it wrote. A file
  // that is also a shard would be read as it grows: that one is checked first.
  std::optional<::off_t> takeBackPoint = out.takeBackPoint();
  // When the output is itself one of the shards, no take-back point is used, so the merge checks
  // every shard before writing.
  if (std::any_of(files.begin(), files.end(),
                  [&](const std::string& file) { return out.isFile(file); }))
    takeBackPoint.reset();
  // A failed truncation is reported with errno's reason, and the refusal itself is still reported
  // afterwards.
  const auto takeBack = [&] {
    if (takeBackPoint && !out.takeBackTo(*takeBackPoint)) {
      report(
          "--merge: what was merged before the refusal cannot be taken back from standard "
          "output: " +
          fileErrorReason(errno));
    }
  };
  // An interrupt cuts back what the merge wrote, as it removes a partial file.
  std::optional<PartialOutputMark> partial;
  // The mark is made only when a take-back point exists; the cut-back on interrupt is left to
  // PartialOutputMark.
  if (takeBackPoint) partial.emplace(out.fileDescriptor(), *takeBackPoint);
  try {
    // Writing while checking is chosen only when a refusal can be taken back. Otherwise every
    // shard is checked before the first write.
    mergeStudyShardFiles(
        files, [&](std::span<const std::string_view> pieces) { out.write(pieces); },
        takeBackPoint ? StudyMergePasses::kWriteWhileChecking : StudyMergePasses::kCheckFirst);
  } catch (const StudyMergeError& error) {
    takeBack();
    report(std::string("--merge: ") + error.what());
    return 1;
  } catch (const std::bad_alloc&) {
    takeBack();
    // Not expected, as a merge holds one block a shard; said, not thrown at the user.
    report("--merge: out of memory");
    return 1;
  } catch (...) {
    takeBack();
    throw;
  }
  return 0;
}

}  // namespace linkwright
