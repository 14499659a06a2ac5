/*
 * Runs the program's command line from parsed options to exit status. Help and merge requests end
 * early, and every other command passes checks that throw UsageError or SettingError, both
 * reported with the usage text and status 2. A scenario is built from a scenario file and the
 * --set assignments, then handed to the rate command, the study command or runAll. runAll opens
 * the packet table and capture file before any run and hands them to CommandLineSinks. runBatch
 * calls the sinks' outputsFor and then runEnded once per run, after which the log, the packet
 * table, the capture, the reports and the plots are finished in that order.
 */
#include "command_line_run.h"

#include <iostream>
#include <memory>
#include <optional>

#include "capture/capture_file_writer.h"
#include "command_line_options.h"
#include "decimal_separator.h"
#include "engine/run_error.h"
#include "engine/run_set_up.h"
#include "output/canvas_fan_out.h"
#include "output/canvas_geometry.h"
#include "output/field_texts.h"
#include "output/null_canvas.h"
#include "output/packet_log_file.h"
#include "output/plot_call_length.h"
#include "output/svg_canvas.h"
#include "output_files.h"
#include "png_plots.h"
#include "rate_command.h"
#include "report/breakdown_report.h"
#include "report/capacity_report.h"
#include "report/packet_table_file.h"
#include "report/run_line_format.h"
#include "report/summary_table.h"
#include "run/packet_observer_pair.h"
#include "run/run_batch.h"
#include "scenario/catalogue.h"
#include "scenario/scenario_file.h"
#include "scenario/setting_error.h"
#include "scenario/setting_warning.h"
#include "scenario/settings_layer.h"
#include "standard_output.h"
#include "study_command.h"
#include "usage_error.h"

namespace linkwright {

namespace {

// Exit statuses that runCommandLine and runAll return; kOutputClosed in the header is the fourth.
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

void report(const std::string& message) {
  std::cerr << "linkwright-cli: " << message << '\n';
}

std::string describe(const RunError& error) {
  return std::string(runErrorKindWords(error.kind())) + ": " + error.detail();
}

// Says what the settings' texts will be read as, and which keys of the
// scenario file were skipped; under --strict each is a usage error instead,
// and false says the run must not start.
bool warnSettings(const Scenario& scenario, const CommandLineOptions& options,
                  const std::vector<std::string>& fileWarnings) {
  // Under --strict every message is printed without the "warning: " prefix and counts as a usage
  // error.
  const bool strict = options.strict;
  const char separator = environmentDecimalSeparator();
  // The keys the scenario file skipped, gathered by scenarioOf, come first.
  std::vector<std::string> messages = fileWarnings;
  for (const SettingWarning& warning : settingWarnings(scenario, separator)) {
    // A value a study replaces is never run.
    if (!studyReplaces(options, *warning.setting)) messages.push_back(warning.message);
  }
  for (std::string& message : studyValueWarnings(options, scenario, separator)) {
    messages.push_back(std::move(message));
  }
  for (const std::string& message : messages) report((strict ? "" : "warning: ") + message);
  // False only when strict and at least one message was printed: two messages under --strict give
  // false and status 2, while without --strict the result is always true.
  return !strict || messages.empty();
}

Scenario scenarioOf(const CommandLineOptions& options, std::vector<std::string>& fileWarnings) {
  // With --strict an unknown key in the file stops the run; otherwise it is skipped and reported
  // through fileWarnings. With no --scenario the file layer is empty.
  const SettingsLayer file =
      options.scenarioFile
          ? readScenarioFile(*options.scenarioFile, &fileWarnings,
                             options.strict ? UnknownKeys::kStopRun : UnknownKeys::kSkipped)
          : SettingsLayer{};
  SettingsLayer commandLine;
  // Each --set text is parsed into one setting of the command-line layer; a malformed one throws,
  // which runCommandLine turns into status 2.
  for (const std::string& assignment : options.assignments) {
    commandLine.set(parseSettingAssignment(assignment));
  }
  return resolveScenario(file, commandLine);
}

// The plots of the last run go to the requested images; the runs before it
// draw on nothing, which gives them the same packet count.
struct PlotTargets {
  // The null canvases are always made, the SVG canvases only with an SVG prefix and the PNG plots
  // only with a PNG prefix.
  explicit PlotTargets(const CommandLineOptions& options)
      : width(static_cast<float>(options.plotWidthTwips)),
        nullDelay(width, kDelayCanvasHeightTwips),
        nullQuality(width, kQualityCanvasHeightTwips) {
    if (options.svgPrefix) {
      svgDelay.emplace(width, kDelayCanvasHeightTwips);
      svgQuality.emplace(width, kQualityCanvasHeightTwips);
    }
    if (options.pngPrefix) png = std::make_unique<PngPlots>(width);
  }

  // Each fan-out gets at least one canvas. Runs before the last get the null ones. The last run
  // gets the SVG and PNG canvases together when both are asked for, and the null ones when no
  // image is asked for.
  void wire(bool lastRun, CanvasFanOut& delay, CanvasFanOut& quality) {
    if (lastRun && svgDelay) {
      delay.add(*svgDelay);
      quality.add(*svgQuality);
    }
    if (lastRun && png) {
      delay.add(png->delayCanvas());
      quality.add(png->qualityCanvas());
    }
    if (!lastRun || (!svgDelay && !png)) {
      delay.add(nullDelay);
      quality.add(nullQuality);
    }
  }

  float width;
  NullCanvas nullDelay;
  NullCanvas nullQuality;
  std::optional<SvgCanvas> svgDelay;
  std::optional<SvgCanvas> svgQuality;
  std::unique_ptr<PngPlots> png;
};

// Each run's outputs: the log file, the plots wired for that run, its texts;
// each ended run's line printed at once.
class CommandLineSinks final : public BatchSinks {
 public:
  // Delay figures are recorded only when a breakdown is asked for or the format is not the plain
  // table.
  CommandLineSinks(const CommandLineOptions& options, char separator, StandardOutput& out,
                   PacketTableFile* packets, CaptureFileWriter* capture,
                   const PathCapacity* capacity)
      : options_(options),
        separator_(separator),
        out_(out),
        plots_(options),
        packets_(packets),
        capture_(capture),
        capacity_(capacity),
        recordDelay_(options.breakdown || options.format != OutputFormat::kTable) {
    // Each run replaces the log the one before wrote: the batch puts only the
    // last in place, once.
    if (options.logFile) fileLog_.emplace(*options.logFile, separator, true);
  }

  // Fresh fan-outs, texts and recorder are made for each run, and the packet and capture files
  // learn the run number. The returned RunOutputs refers to these members, so it holds only until
  // the next call.
  RunOutputs& outputsFor(std::int64_t run, bool lastRun) override {
    delay_.emplace();
    quality_.emplace();
    plots_.wire(lastRun, *delay_, *quality_);
    fields_ = FieldTexts{};
    runRecorder_.clear();
    if (packets_ != nullptr) packets_->setRun(run);
    if (capture_ != nullptr) capture_->setRun(run);
    outputs_.emplace(RunOutputs{log(), delay_->target(), quality_->target(), fields_, separator_,
                                observer(), recordDelay_ ? &runRecorder_ : nullptr});
    return *outputs_;
  }

  // A table line and a JSON line are printed as soon as their run ends. Summary rows are only
  // collected here; runAll prints them once every run is done.
  void runEnded(std::int64_t run, const RunSummary& summary) override {
    if (options_.breakdown) breakdown_.addRun(summary, runRecorder_);
    switch (options_.format) {
      case OutputFormat::kTable:
        out_.writeLine(tableRunLine(fields_));
        break;
      case OutputFormat::kJson:
        out_.writeLine(capacity_
                           ? withCapacityMember(jsonRunLine(run, fields_, summary), *capacity_)
                           : jsonRunLine(run, fields_, summary));
        break;
      case OutputFormat::kSummary:
        summaryTable_.addRun(summary);
        break;
    }
  }

  // Puts the log of the last run (or of the run that stopped) in place; its
  // failure is reported. Returns whether it was written.
  bool finishLog() {
    // With no log file there is nothing to put in place, which counts as success.
    if (!fileLog_) return true;
    try {
      fileLog_->finish();
    } catch (const RunError& error) {
      report(describe(error));
      return false;
    }
    return true;
  }

  PlotTargets& plots() { return plots_; }
  const SummaryTable& summaryTable() const { return summaryTable_; }
  const BreakdownReport& breakdown() const { return breakdown_; }

 private:
  const CommandLineOptions& options_;
  char separator_;
  StandardOutput& out_;
  PlotTargets plots_;
  // The null log takes the packets when no log file is kept.
  PacketLog& log() { return fileLog_ ? static_cast<PacketLog&>(*fileLog_) : nullLog_; }

  std::optional<PacketLogFile> fileLog_;  // none for --log none
  NullPacketLog nullLog_;
  std::optional<CanvasFanOut> delay_;
  std::optional<CanvasFanOut> quality_;
  FieldTexts fields_;
  std::optional<RunOutputs> outputs_;
  SummaryTable summaryTable_;
  // With one observer that observer is returned directly, and with neither it is null. With both,
  // a pair forwarding to each is re-made on every call.
  PacketObserver* observer() {
    if (capture_ == nullptr) return packets_;
    if (packets_ == nullptr) return capture_;
    both_.emplace(*packets_, *capture_);
    return &*both_;
  }

  PacketTableFile* packets_;
  CaptureFileWriter* capture_;
  const PathCapacity* capacity_;
  std::optional<PacketObserverPair> both_;
  // Only the outputs that show delay figures pay for them, and for the
  // standard rating and loss budget that come with them.
  bool recordDelay_;
  DelayBudgetRecorder runRecorder_;
  BreakdownReport breakdown_;
};

// Closes the --packets file; its failure is reported. Returns whether it closed.
bool closePacketTable(std::optional<PacketTableFile>& packets) {
  if (!packets) return true;
  try {
    packets->close();
  } catch (const RunError& error) {
    report(describe(error));
    return false;
  }
  return true;
}

// The capacity the options ask for, at the run's packet interval and headers.
CapacityRequest capacityRequest(const Scenario& scenario, const CommandLineOptions& options) {
  // The voice header is copied only when the scenario yields one; otherwise the request keeps its
  // default header.
  CapacityRequest request;
  request.packetIntervalMs = packetIntervalOf(scenario).count();
  if (const VoiceHeaderRow* header = voiceHeaderOf(scenario)) request.header = *header;
  request.voiceSharePct = options.voiceSharePct;
  request.erlangs = options.erlangs;
  request.blockingPct = options.blockingPct;
  return request;
}

int runAll(const Scenario& scenario, const CommandLineOptions& options, StandardOutput& out) {
  const char separator = environmentDecimalSeparator();
  // A --seed makes the runs repeatable; without it the source is default-constructed.
  std::optional<RandomSource> random;
  if (options.seed) {
    random.emplace(*options.seed);
  } else {
    random.emplace();
  }
  // Created before any run, so a place it cannot be written stops nothing halfway.
  std::optional<PacketTableFile> packets;
  if (options.packetsFile) {
    try {
      packets.emplace(*options.packetsFile);
    } catch (const RunError& error) {
      report(describe(error));
      return kFailure;
    }
  }
  std::optional<CaptureFileWriter> capture;
  if (options.pcapFile) {
    try {
      // A scenario naming no codec stops at set-up, before the file is made.
      const CodecRow* codec = selectedCodecRow(scenario);
      // With no codec selected, the first row of the codec table is written to the file.
      capture.emplace(*options.pcapFile, codec ? *codec : kCodecTable.front());
    } catch (const RunError& error) {
      report(describe(error));
      return kFailure;
    }
  }
  // Worked out before the runs, from the settings alone; a setting it cannot
  // read stops the first run at set-up too, which reports it.
  std::optional<PathCapacity> capacity;
  // A capacity failure is kept rather than thrown here, so the runs still happen. It is reported
  // after their output, with status 1.
  std::optional<RunError> capacityError;
  if (options.capacity) {
    try {
      capacity = pathCapacity(scenario, capacityRequest(scenario, options), separator);
    } catch (const RunError& error) {
      capacityError = error;
    }
  }
  // The packet table, the capture and the capacity are declared before the sinks, so they outlive
  // the pointers the sinks hold.
  CommandLineSinks sinks(options, separator, out, packets ? &*packets : nullptr,
                         capture ? &*capture : nullptr, capacity ? &*capacity : nullptr);

  if (options.format == OutputFormat::kTable) out.writeLine(tableHeaderLine());
  // A stopped batch still finishes the log and closes the packet table. The capture is not
  // committed and no report is printed.
  if (const auto stop = runBatch(
          scenario, callLengthAcross(static_cast<float>(options.plotWidthTwips), scenario.zoom),
          *random, options.runs, sinks)) {
    report("run " + std::to_string(stop->run) + " stopped: " + stop->detail);
    sinks.finishLog();
    closePacketTable(packets);
    return kFailure;
  }
  // Files are finished before anything else is printed: log, then packet table, then capture. Any
  // failure ends with status 1.
  if (!sinks.finishLog()) return kFailure;
  if (!closePacketTable(packets)) return kFailure;
  if (capture) {
    try {
      capture->commit();
    } catch (const RunError& error) {
      report(describe(error));
      return kFailure;
    }
  }
  if (options.format == OutputFormat::kSummary) {
    for (const std::string& line : sinks.summaryTable().lines(separator, options.figures))
      out.writeLine(line);
  }
  if (options.breakdown) {
    out.writeLine("");
    for (const std::string& line : sinks.breakdown().lines(separator)) out.writeLine(line);
  }
  if (capacityError) {
    report(describe(*capacityError));
    return kFailure;
  }
  // JSON already carries the capacity inside each run line, so the report is printed only for the
  // other formats.
  if (capacity && options.format != OutputFormat::kJson) {
    out.writeLine("");
    for (const std::string& line : capacityReportLines(*capacity, separator)) out.writeLine(line);
  }

  // The images hold the last run's plots, because only that run was wired to them.
  PlotTargets& plots = sinks.plots();
  try {
    if (options.svgPrefix) {
      plots.svgDelay->save(*options.svgPrefix + "-delay.svg");
      plots.svgQuality->save(*options.svgPrefix + "-quality.svg");
    }
  } catch (const RunError& error) {
    report(describe(error));
    return kFailure;
  }
  if (options.pngPrefix) plots.png->save(*options.pngPrefix);
  return kSuccess;
}

}  // namespace

// scenarioOf must come before applyDuration, checkPlotWidth and checkStudy, which read the
// scenario's zoom or settings. A merge request skips the scenario entirely. OutputClosed is
// returned without any message so that main can end by SIGPIPE; every other exception is reported
// with status 1.
int runCommandLine(int argc, const char* const* argv) {
  StandardOutput out;
  try {
    Scenario scenario;
    CommandLineOptions options;
    std::vector<std::string> fileWarnings;
    try {
      const ParsedCommandLine parsed = parseCommandLine(argc, argv);
      if (parsed.helpRequested) {
        out.write(parsed.helpText);
        return kSuccess;
      }
      options = parsed.options;
      if (!options.mergeFiles.empty()) {
        refuseUnhonouredOptions(options);
        return runMergeCommand(options.mergeFiles, out);
      }
      checkRateCommand(options);
      checkOutputFiles(options);
      scenario = scenarioOf(options, fileWarnings);
      applyDuration(options, scenario.zoom);
      checkPlotWidth(options, scenario.zoom);
      checkStudy(options, scenario);
      refuseUnhonouredOptions(options);
      // A missing image export is a usage error, caught before any run starts.
      if (options.pngPrefix && !PngPlots::isAvailable()) {
        throw UsageError("--png is not available: this build has no image export");
      }
      if (!warnSettings(scenario, options, fileWarnings)) {
        std::cerr << usageText();
        return kUsage;
      }
    } catch (const UsageError& error) {
      report(error.what());
      std::cerr << usageText();
      return kUsage;
    } catch (const SettingError& error) {
      report(error.what());
      std::cerr << usageText();
      return kUsage;
    }
    // A rate file takes precedence over a study, and a study over the plain runs.
    if (options.rateFile) return runRateCommand(scenario, options, out);
    if (options.study) return runStudyCommand(scenario, options, out);
    return runAll(scenario, options, out);
  } catch (const OutputClosed&) {
    return kOutputClosed;
  } catch (const OutputError& error) {
    report(error.what());
    return kFailure;
  } catch (const std::exception& error) {
    report(error.what());
    return kFailure;
  }
}

}  // namespace linkwright
