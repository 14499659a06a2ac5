#include "command_line_run.h"

#include <iostream>
#include <memory>
#include <optional>

#include "canvas_fan_out.h"
#include "canvas_sizes.h"
#include "command_line_options.h"
#include "decimal_separator.h"
#include "engine/run_error.h"
#include "engine/run_simulation.h"
#include "field_texts.h"
#include "output/null_canvas.h"
#include "output/packet_log_file.h"
#include "output/svg_canvas.h"
#include "png_plots.h"
#include "run_line_format.h"
#include "scenario/scenario_file.h"
#include "scenario/setting_error.h"
#include "scenario/settings_layer.h"
#include "standard_output.h"
#include "summary_table.h"
#include "usage_error.h"

namespace linkwright {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

void report(const std::string& message) {
  std::cerr << "linkwright-cli: " << message << '\n';
}

std::string describe(const RunError& error) {
  return std::string(runErrorKindWords(error.kind())) + ": " + error.detail();
}

Scenario scenarioOf(const CommandLineOptions& options) {
  const SettingsLayer file =
      options.scenarioFile ? readScenarioFile(*options.scenarioFile) : SettingsLayer{};
  SettingsLayer commandLine;
  for (const std::string& assignment : options.assignments) {
    commandLine.set(parseSettingAssignment(assignment));
  }
  return resolveScenario(file, commandLine);
}

// The plots of the last run go to the requested images; the runs before it
// draw on nothing, which gives them the same packet count.
struct PlotTargets {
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

int runAll(const Scenario& scenario, const CommandLineOptions& options, StandardOutput& out) {
  const char separator = environmentDecimalSeparator();
  PlotTargets plots(options);
  std::optional<RandomSource> random;
  if (options.seed) {
    random.emplace(*options.seed);
  } else {
    random.emplace();
  }
  PacketLogFile log("logfile.dat", separator);
  SummaryTable summaryTable;

  if (options.format == OutputFormat::kTable) out.writeLine(tableHeaderLine());
  for (std::int64_t run = 1; run <= options.runs; ++run) {
    CanvasFanOut delay;
    CanvasFanOut quality;
    plots.wire(run == options.runs, delay, quality);
    FieldTexts fields;
    RunOutputs outputs{log, delay.target(), quality.target(), fields, separator};
    RunSummary summary;
    try {
      summary = runSimulation(scenario, *random, outputs);
    } catch (const RunError& error) {
      report("run " + std::to_string(run) + " stopped: " + describe(error));
      return kFailure;
    } catch (const std::exception& error) {
      report("run " + std::to_string(run) + " stopped: " + error.what());
      return kFailure;
    }
    switch (options.format) {
      case OutputFormat::kTable:
        out.writeLine(tableRunLine(fields));
        break;
      case OutputFormat::kJson:
        out.writeLine(jsonRunLine(run, fields, summary));
        break;
      case OutputFormat::kSummary:
        summaryTable.addRun(summary);
        break;
    }
  }
  if (options.format == OutputFormat::kSummary) {
    for (const std::string& line : summaryTable.lines(separator)) out.writeLine(line);
  }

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

int runCommandLine(int argc, const char* const* argv) {
  StandardOutput out;
  try {
    Scenario scenario;
    CommandLineOptions options;
    try {
      const ParsedCommandLine parsed = parseCommandLine(argc, argv);
      if (parsed.helpRequested) {
        out.write(parsed.helpText);
        return kSuccess;
      }
      options = parsed.options;
      scenario = scenarioOf(options);
      checkPlotWidth(options, scenario.zoom);
      if (options.pngPrefix && !PngPlots::isAvailable()) {
        throw UsageError("--png is not available: this build has no image export");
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
    return runAll(scenario, options, out);
  } catch (const OutputError& error) {
    report(error.what());
    return kFailure;
  } catch (const std::exception& error) {
    report(error.what());
    return kFailure;
  }
}

}  // namespace linkwright
