#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/media_description.h"
#include "option_table.h"
#include "output/canvas_geometry.h"
#include "study_options.h"

namespace linkwright {

enum class OutputFormat { kTable, kJson, kSummary };

// What the command line asks for, before the settings are resolved.
struct CommandLineOptions {
  std::vector<std::string> assignments;  // each --set NAME=VALUE, in order
  std::optional<std::string> scenarioFile;
  std::int64_t runs = 1;
  std::optional<std::uint32_t> seed;               // none: the generator's default state
  double plotWidthTwips = kDelayCanvasWidthTwips;  // the inner width of the window's delay canvas
  std::string plotWidthText =                      // as given, for messages
      std::to_string(static_cast<int>(kDelayCanvasWidthTwips));
  OutputFormat format = OutputFormat::kTable;
  std::optional<std::string> pngPrefix;
  std::optional<std::string> svgPrefix;
  bool strict = false;  // --strict: a warning about a setting is a usage error
  bool runsGiven = false;
  bool plotWidthGiven = false;
  std::optional<double> durationSeconds;               // --duration: sets the plot width by hscale
  std::optional<std::string> logFile = "logfile.dat";  // --log; none: no log
  std::optional<StudyOptions> study;                   // --sweep, --compare or --find
  std::vector<std::size_t> figures;        // --figures: catalogue indices; empty: every figure
  bool breakdown = false;                  // the delay budget and R terms report
  std::optional<std::string> packetsFile;  // --packets: one CSV row per packet
  std::optional<std::string> pcapFile;     // --pcap: the runs as a packet capture
  bool capacity = false;                   // --capacity: the path's capacity after the runs
  double voiceSharePct = 100;              // --voice-share
  std::optional<double> erlangs;           // --erlangs
  double blockingPct = 1;                  // --blocking
  std::optional<std::string> rateFile;     // --rate: a capture to rate instead of runs
  std::optional<std::uint16_t> rtpPort;    // --rtp-port: the capture's RTP port
  std::vector<PayloadTypeOption> payloadTypes;  // each --payload-type, in order
  std::optional<double> baseDelayMs;       // --base-delay: the fastest packet's delay
  std::vector<std::string> commandLine;    // argv, for a study's manifest
  std::vector<std::string> mergeFiles;     // --merge: shard outputs to join
  std::vector<std::string> givenOptions;   // the long names given, in the table's order
};

// Either options to run with, or the help text (or --list-settings) to print.
struct ParsedCommandLine {
  bool helpRequested = false;
  std::string helpText;
  CommandLineOptions options;
};

// Reads the arguments (argv[0] is the program). Throws UsageError with the
// reason for anything it cannot take; checks that need the settings (the
// plot width against the zoom) come later.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

// The synopsis printed with every usage error.
std::string usageText();

// "linkwright-cli VERSION" and a newline.
std::string versionText();

// What the options ask for: runs, a study, a capture rated or swept, a merge.
Command commandOf(const CommandLineOptions& options);

// Refuses, naming it, the first option given that the command does not
// honour; more particular refusals say why before this one is reached.
void refuseUnhonouredOptions(const CommandLineOptions& options);

// The plot width in twips gives at least one packet at the zoom and stays
// within what a canvas can hold; throws UsageError naming the option.
void checkPlotWidth(const CommandLineOptions& options, int hscale);

inline constexpr double kMaximumPlotWidthTwips = 1'000'000;

}  // namespace linkwright
