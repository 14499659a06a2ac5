#include "study_command.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "decimal_separator.h"
#include "engine/call_length.h"
#include "report/comparison_table.h"
#include "report/search_table.h"
#include "report/study_description.h"
#include "run/figure_catalogue.h"
#include "run/study_runner.h"
#include "run/threshold_search.h"
#include "scenario/codec_table.h"
#include "scenario/message_text.h"
#include "scenario/setting_warning.h"
#include "scenario/settings_layer.h"
#include "study_plot.h"
#include "study_progress_bar.h"
#include "usage_error.h"

namespace linkwright {

namespace {

void report(const std::string& message) {
  std::cerr << "linkwright-cli: " << message << '\n';
}

void reportStop(const StudyRow& row, const std::vector<StudyAxis>& axes) {
  std::string where;
  for (std::size_t i = 0; i < axes.size() && i < row.values.size(); ++i) {
    where += (i ? " " : "") + std::string(axes[i].setting->name) + "=" + row.values[i];
  }
  report("point " + std::to_string(row.point) + " (" + where + ") run " +
         std::to_string(row.stop->run) + " stopped: " + row.stop->detail);
}

StudyRequest requestOf(const Scenario& scenario, const CommandLineOptions& options) {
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
  return request;
}

StudyPlotRequest plotRequest(const StudyRequest& request, const StudyOptions& study,
                             const Scenario& scenario) {
  StudyPlotRequest plot;
  plot.files = study.plotFiles;
  plot.axes = request.axes;
  plot.figure = study.plotFigure;
  plot.pathDescription = studyPathDescription(scenario, request.axes);
  plot.runs = request.runs;
  plot.seed = request.seed;
  plot.threshold = study.until;
  plot.title = study.plotTitle;
  plot.widthPixels = study.plotWidthPixels;
  plot.heightPixels = study.plotHeightPixels;
  return plot;
}

int runSweep(const StudyRequest& request, const CommandLineOptions& options, StandardOutput& out,
             const Scenario& scenario) {
  const StudyOptions& study = *options.study;
  const StudyRowFormat format(study.format, request.axes);
  if (study.header && study.format != StudyFormat::kJsonl) out.writeLine(format.headerLine());
  bool anyStopped = false;
  std::vector<StudyRow> kept;
  {
    StudyProgressBar bar;
    StudyControl control;
    control.progress = [&](const StudyProgress& progress) { bar.update(progress); };
    runStudy(
        request,
        [&](const StudyRow& row) {
          bar.clear();  // a row never shares a terminal line with the bar
          out.writeLine(format.rowLine(row));
          if (row.stop) {
            anyStopped = true;
            bar.clear();
            reportStop(row, request.axes);
          }
          if (!study.plotFiles.empty()) {
            StudyRow summary = row;
            summary.samples.clear();  // the plot needs the statistics only
            kept.push_back(std::move(summary));
          }
        },
        control);
  }
  if (!study.plotFiles.empty()) saveStudyPlot(plotRequest(request, study, scenario), kept);
  return anyStopped ? 1 : 0;
}

int runCompare(const StudyRequest& request, const CommandLineOptions& options,
               StandardOutput& out) {
  const StudyOptions& study = *options.study;
  std::vector<StudyRow> rows;
  {
    StudyProgressBar bar;
    StudyControl control;
    control.progress = [&](const StudyProgress& progress) { bar.update(progress); };
    runStudy(
        request, [&](const StudyRow& row) { rows.push_back(row); }, control);
  }
  bool anyStopped = false;
  for (const StudyRow& row : rows) {
    if (row.stop) {
      anyStopped = true;
      reportStop(row, request.axes);
    }
  }
  const ComparisonLayout layout = study.format == StudyFormat::kCsv     ? ComparisonLayout::kCsv
                                  : study.format == StudyFormat::kJsonl ? ComparisonLayout::kJsonl
                                                                        : ComparisonLayout::kTable;
  std::vector<std::string> lines =
      comparisonLines(comparePaired(rows), request.axes.front().values, layout);
  if (!study.header && layout == ComparisonLayout::kCsv && !lines.empty()) {
    lines.erase(lines.begin());
  }
  for (const std::string& line : lines) out.writeLine(line);
  return anyStopped ? 1 : 0;
}

// The search's figure: its tested points, threshold, crossing and bracket.
void plotFind(const StudyRequest& request, const StudyOptions& study, const Scenario& scenario,
              const SearchResult& result) {
  StudyPlotRequest plot = plotRequest(request, study, scenario);
  plot.axes = {StudyAxis{study.range->setting, {}}};
  plot.pathDescription = studyPathDescription(scenario, plot.axes);
  saveSearchPlot(plot, result, *study.range);
}

int runFind(const StudyRequest& request, const CommandLineOptions& options, StandardOutput& out,
            const Scenario& scenario) {
  const StudyOptions& study = *options.study;
  const SearchRange& range = *study.range;
  const FigureCondition& condition = *study.until;
  const double tolerance = study.tolerance ? *study.tolerance : (range.high - range.low) / 100;
  SearchResult result;
  {
    StudyProgressBar bar;
    StudyControl control;
    control.progress = [&](const StudyProgress& progress) { bar.update(progress); };
    result = findThreshold(request, range, condition, tolerance, control);
  }
  for (const std::string& line : searchLines(result, range, condition)) out.writeLine(line);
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

void checkWidthAt(const CommandLineOptions& options, int hscale) {
  if (!options.durationSeconds) {
    checkPlotWidth(options, hscale);
    return;
  }
  CommandLineOptions sized = options;
  applyDuration(sized, hscale);
}

}  // namespace

void applyDuration(CommandLineOptions& options, int hscale) {
  if (!options.durationSeconds) return;
  if (options.plotWidthGiven)
    throw UsageError("--duration and --plot-width both set the call length: give one");
  const double width = static_cast<double>(
      callLengthForDuration(*options.durationSeconds, hscale, kVoiceFrameMs).plotWidthTwips);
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
  if (study.kind == StudyKind::kFind && study.formatGiven) {
    throw UsageError("--format goes with --sweep and --compare");
  }
  if (!study.plotFiles.empty() && !studyPlotAvailable()) {
    throw UsageError("--plot is not available: this build has no Qt Charts");
  }
  bool zoomSwept = false;
  for (const StudyAxis& axis : study.axes) {
    if (axis.setting->kind != SettingKind::kZoom) continue;
    zoomSwept = true;
    for (const std::string& value : axis.values) checkWidthAt(options, std::stoi(value));
  }
  if (!zoomSwept) checkWidthAt(options, scenario.zoom);
}

std::vector<std::string> studyValueWarnings(const CommandLineOptions& options,
                                            const Scenario& scenario, char decimalSeparator) {
  std::vector<std::string> warnings;
  if (!options.study) return warnings;
  const StudyOptions& study = *options.study;
  const auto check = [&](const char* option, const SettingInfo& setting, const std::string& value) {
    Scenario point = scenario;
    setSettingText(point, setting.name, value);
    const std::string warning = settingWarning(setting, point, decimalSeparator);
    if (warning.empty()) return;
    const std::string message = std::string(option) + ": " + warning;
    if (std::find(warnings.begin(), warnings.end(), message) == warnings.end()) {
      warnings.push_back(message);
    }
  };
  if (study.range) {
    // Every value the search tries lies between its two ends.
    check("--find", *study.range->setting, studyNumberText(study.range->low));
    check("--find", *study.range->setting, studyNumberText(study.range->high));
  }
  const char* option = study.kind == StudyKind::kCompare ? "--compare" : "--sweep";
  for (const StudyAxis& axis : study.axes) {
    for (const std::string& value : axis.values) check(option, *axis.setting, value);
  }
  return warnings;
}

bool studyReplaces(const CommandLineOptions& options, const SettingInfo& setting) {
  if (!options.study) return false;
  if (options.study->range && options.study->range->setting == &setting) return true;
  return std::any_of(options.study->axes.begin(), options.study->axes.end(),
                     [&](const StudyAxis& axis) {
                       return axis.setting == &setting || axis.setting->partner == setting.name;
                     });
}

int runStudyCommand(const Scenario& scenario, const CommandLineOptions& options,
                    StandardOutput& out) {
  const StudyRequest request = requestOf(scenario, options);
  switch (options.study->kind) {
    case StudyKind::kSweep:
      return runSweep(request, options, out, scenario);
    case StudyKind::kCompare:
      return runCompare(request, options, out);
    case StudyKind::kFind:
      return runFind(request, options, out, scenario);
  }
  return 1;
}

}  // namespace linkwright
