#include "command_line_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/run_error.h"
#include "run/figure_catalogue.h"
#include "scenario/setting_registry.h"
#include "scenario/settings_listing.h"
#include "usage_error.h"

namespace linkwright {

namespace {

constexpr std::uint64_t kMaximumSeed = 4294967295;

bool isDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number written with digits only, or nothing when it is not one or
// does not fit.
std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  if (!isDigits(text)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int64_t parseRuns(const std::string& text) {
  const auto runs = wholeNumber(text);
  if (!runs || *runs < 1 || *runs > static_cast<std::uint64_t>(INT64_MAX)) {
    throw UsageError("--runs takes a whole number of 1 or more, not " + quotedForMessage(text));
  }
  return static_cast<std::int64_t>(*runs);
}

std::uint32_t parseSeed(const std::string& text) {
  const auto seed = wholeNumber(text);
  if (!seed || *seed > kMaximumSeed) {
    throw UsageError("--seed takes a whole number from 0 to 4294967295, not " +
                     quotedForMessage(text));
  }
  return static_cast<std::uint32_t>(*seed);
}

double parsePlotWidth(const std::string& text) {
  double width = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, width);
  const bool plain = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) != 0);
  if (!plain || error != std::errc() || stop != end || !std::isfinite(width)) {
    throw UsageError("--plot-width takes a number of twips, not " + quotedForMessage(text));
  }
  return width;
}

std::string settingsHelp() {
  std::string text;
  for (const SettingInfo& info : allSettings()) {
    std::string line = "  " + std::string(info.name);
    line.resize(std::max<std::size_t>(line.size() + 1, 21), ' ');
    line += std::string(settingKindWord(info.kind)) + " [" + openingValueText(info) + "]  " +
            std::string(info.label);
    text += line + '\n';
    if (info.kind == SettingKind::kList) {
      // The entries, wrapped under the name within 79 columns.
      const std::string indent(23, ' ');
      std::string entries = indent;
      for (std::size_t i = 0; i < info.catalogue.size(); ++i) {
        std::string entry(info.catalogue[i].text);
        if (i + 1 < info.catalogue.size()) entry += " |";
        if (entries.size() > indent.size() && entries.size() + 1 + entry.size() > 79) {
          text += entries + '\n';
          entries = indent;
        }
        if (entries.size() > indent.size()) entries += ' ';
        entries += entry;
      }
      text += entries + '\n';
    }
  }
  return text;
}

// Words wrapped within 79 columns, each line starting with `indent`.
std::string wrappedWords(const std::vector<std::string>& words, std::size_t indent) {
  const std::string margin(indent, ' ');
  std::string text;
  std::string line = margin;
  for (const std::string& word : words) {
    if (line.size() > margin.size() && line.size() + 1 + word.size() > 79) {
      text += line + '\n';
      line = margin;
    }
    if (line.size() > margin.size()) line += ' ';
    line += word;
  }
  return text + line + '\n';
}

std::string fieldKeysHelp() {
  std::vector<std::string> keys;
  for (const FigureInfo& figure : fieldFigures()) keys.emplace_back(figure.key);
  return wrappedWords(keys, 13);
}

std::string jsonKeysHelp() {
  std::vector<std::string> keys;
  for (const FigureInfo& figure : figureCatalogue()) {
    if (!figure.jsonKey.empty()) keys.emplace_back(figure.jsonKey);
  }
  return wrappedWords(keys, 13);
}

// Every figure of --summary and the studies: key, unit and meaning.
std::string figuresHelp() {
  std::string text;
  for (const FigureInfo& figure : figureCatalogue()) {
    std::string line = "  " + std::string(figure.key);
    line.resize(std::max<std::size_t>(line.size() + 1, 17), ' ');
    line += std::string(figure.unit);
    line.resize(std::max<std::size_t>(line.size() + 1, 22), ' ');
    std::vector<std::string> words;
    std::string meaning(figure.meaning);
    for (std::size_t at = 0; at < meaning.size();) {
      const std::size_t end = std::min(meaning.find(' ', at), meaning.size());
      words.push_back(meaning.substr(at, end - at));
      at = end + 1;
    }
    std::string wrapped = wrappedWords(words, 22);
    text += line + wrapped.substr(22);
  }
  return text;
}

std::string helpText() {
  return usageText() + R"(
Runs the simulation of one call without the window, as pressing Run does, and
prints the twelve result fields of every run.

Options:
  --set NAME=VALUE     a setting by the window's control name (repeatable)
  --scenario FILE      settings from a JSON file; --set overrides them
  --strict             stop with a usage error where a setting would only
                       be warned about (a number read in part, or outside
                       the range where it means something)
  --list-settings      every setting: its range, entries and what it does
  --runs N             N runs in a row on one random sequence (default 1)
  --seed N             start the generator as std::mt19937(N), N from 0 to
                       4294967295 (default: its default state)
  --plot-width TWIPS   the delay plot's width, which sets the packet count
                       with hscale (default )" +
         std::to_string(static_cast<int>(kDelayCanvasWidthTwips)) + R"(, the window's; at most
                       1000000, and at least one packet's width)
  --json               one JSON object per run instead of the table
  --summary            statistics over the runs instead of one line per run
  --png PREFIX         PREFIX-delay.png and PREFIX-quality.png: the last
                       run's plots as the window draws them
  --svg PREFIX         PREFIX-delay.svg and PREFIX-quality.svg: the same as
                       vector drawings, in twips
  --breakdown          after the results, where the delay comes from and what
                       each impairment costs R (not with --json, whose
                       "delay" and "rating" carry the same)
  --packets FILE.csv   one CSV row for each packet of every run: its delay
                       parts, mouth-to-ear and network delay, and running R
  -h, --help           this text

Settings, with the window's opening value in brackets (a setting not given
keeps it):
)" + settingsHelp() +
         R"(
  list   the text of an entry, exactly (--set "LocalLan=100BaseT Hub"). Any
         other text is typed text with no entry selected, as in the window:
         the run stops with an invalid-index error where it needs the value.
  text   taken exactly as given, blanks included; the run converts it as the
         window does, so a text that is not a number can stop the run.
  check  0, 1, true or false. Check2 and Check4 (MTU Size 1500) set their
         partner to the opposite; where both boxes of a pair are given,
         Check1 or Check3 (MTU Size 500) decides.
  zoom   hscale: a whole number from 2 to 200, tenths of a twip per packet.

--scenario FILE holds one JSON object with setting names as keys: strings for
list and text settings (a number is taken as its text), true, false, 0 or 1
for checks, a whole number for hscale, e.g.
  {"LocalLan": "100BaseT Hub", "LocalLanOccup": "30", "Check1": true}
An MTU pair given by --set replaces what the file gives for that pair.

Output on standard output, each line as soon as its run ends:
  (default)  a header line of the twelve field names, then for each run the
             twelve field texts as the window shows them, tab-separated:
)" + fieldKeysHelp() +
         R"(  --json     for each run one line {"run": k, "fields": {"JitterLevel":
             "2.9mS", ...}, "lost": n, "discarded": n, "played": n,
             "packets": n, "figures": {...}, "delay": {...}, "rating": {...}}
             "figures": the figures behind the fields unrounded, by the keys
)" + jsonKeysHelp() +
         R"(             null where the run gives none.
             "delay": over the run's played packets (null when none was
             played): {"mouthToEarMs": {"mean", "p50", "p95", "max"},
             "parts": {PART: {"mean", "p95"}, ...}, "g114": BAND}, PART in
             path order: coreDelay localSerialization localLan localAccess
             remoteAccess remoteLan pathVariation drainHold coreJitter
             routeFlap codec jitterBuffer (they add up to each packet's
             delay); BAND the ITU-T G.114 planning band of the mean:
             acceptable (up to 150 ms), caution (up to 400 ms), unacceptable.
             Percentiles by nearest rank.
             "rating": {"base", "codecIe", "lossImpairment", "rDelayMs",
             "delayImpairment", "rLq", "rCq"}: R-LQ is base - codecIe -
             lossImpairment and R-CQ that less delayImpairment (0.1 per ms
             of rDelayMs above 100), each clamped to 0..100.
             Numbers in shortest round-trip form with a point, whatever the
             locale; null where not finite.
  --summary  after the last run, a tab-separated table with the header
             figure unit runs mean sd min max ci95_low ci95_high
             and one line per figure (see Figures below), unrounded before
             the table's three decimals. Each run is one sample; sd is the
             sample standard deviation and ci95 the 95 % confidence interval
             of the mean (Student's t); n/a where there are too few samples
             (a run in which every packet was lost gives no jitter sample).
  --breakdown  after the table or the summary, a report of the delay parts
             (mean, 95th percentile, share of the mean mouth-to-ear delay)
             over the played packets of all runs, the G.114 band of the mean
             and the terms of R-LQ and R-CQ (means over the runs).
  --packets  FILE.csv, with a header row: run,index,fate (played, discarded
             or lost), the twelve parts as PARTMs, mouthToEarMs,
             networkDelayMs, runningR; a lost packet's delay cells empty.
The decimal separator follows the locale of LC_ALL, LC_NUMERIC or LANG.

Figures of --summary, the studies' columns and --until, with their units:
)" + figuresHelp() +
         R"(
Every run writes logfile.dat in the current directory, as the window does;
after the last run it holds that run's packets. The --packets file is
created before the first run; one that cannot be is a file error before any
run.

Exit status: 0 when every run ended and everything was written; 1 when a run
stopped ("linkwright-cli: run K stopped: KIND: ..." on standard error, KIND
one of invalid index, type mismatch, division by zero, file error, overflow;
no further run is made, lines of earlier runs stay printed), or the output or
an image could not be written; 2 for a usage error.

Example:
  linkwright-cli --set "LocalLan=100BaseT Hub" --set LocalLanOccup=30 \
                 --set CoreLossRate=1 --runs 3 --seed 7
)" + studyHelpText();
}

}  // namespace

std::string usageText() {
  return "usage: linkwright-cli [--set NAME=VALUE]... [--scenario FILE] [--runs N] [--seed N]\n"
         "                      [--plot-width TWIPS] [--json | --summary] [--png PREFIX]"
         " [--svg PREFIX]\n"
         "                      [--breakdown] [--packets FILE.csv] [--duration SECONDS]"
         " [--log FILE|none]\n"
         "                      [--strict] [--list-settings]\n"
         "       linkwright-cli (--sweep NAME=VALUES... | --compare NAME=A,B... |"
         " --find NAME=LO:HI --until COND)\n"
         "                      [--runs N] [--jobs N] [--shard K/N] [--format tsv|csv|jsonl]\n"
         "                      [--no-header] [--plot FILE] [--plot-figure NAME]\n";
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
  CLI::App app{"", "linkwright-cli"};
  app.set_help_flag();  // help is ours, so its text and exit status are too
  bool help = false;
  std::vector<std::string> assignments;
  std::string scenarioFile;
  std::string runs;
  std::string seed;
  std::string plotWidth;
  std::string pngPrefix;
  std::string svgPrefix;
  std::string packetsFile;
  bool json = false;
  bool summary = false;
  bool breakdown = false;
  app.add_flag("-h,--help", help);
  bool listSettings = false;
  bool strict = false;
  app.add_flag("--list-settings", listSettings);
  app.add_flag("--strict", strict);
  app.add_option("--set", assignments)->allow_extra_args(false);
  auto* scenarioOption = app.add_option("--scenario", scenarioFile);
  auto* runsOption = app.add_option("--runs", runs);
  auto* seedOption = app.add_option("--seed", seed);
  auto* plotWidthOption = app.add_option("--plot-width", plotWidth);
  auto* jsonFlag = app.add_flag("--json", json);
  auto* summaryFlag = app.add_flag("--summary", summary);
  auto* pngOption = app.add_option("--png", pngPrefix);
  auto* svgOption = app.add_option("--svg", svgPrefix);
  auto* breakdownFlag = app.add_flag("--breakdown", breakdown);
  auto* packetsOption = app.add_option("--packets", packetsFile);
  jsonFlag->excludes(summaryFlag);
  StudyOptionTexts studyTexts;
  studyTexts.addTo(app);
  // The report is for people; --json's "delay" and "rating" carry it for programs.
  jsonFlag->excludes(breakdownFlag);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (help) return ParsedCommandLine{true, helpText(), {}};
    throw UsageError(error.what());
  }
  ParsedCommandLine parsed;
  if (help) {
    parsed.helpRequested = true;
    parsed.helpText = helpText();
    return parsed;
  }
  if (listSettings) {
    parsed.helpRequested = true;
    parsed.helpText = settingsListing();
    return parsed;
  }
  CommandLineOptions& options = parsed.options;
  options.strict = strict;
  options.assignments = std::move(assignments);
  if (*scenarioOption) options.scenarioFile = scenarioFile;
  if (*runsOption) options.runs = parseRuns(runs);
  if (*seedOption) options.seed = parseSeed(seed);
  if (*plotWidthOption) {
    options.plotWidthTwips = parsePlotWidth(plotWidth);
    options.plotWidthText = plotWidth;
  }
  if (json) options.format = OutputFormat::kJson;
  if (summary) options.format = OutputFormat::kSummary;
  if (*pngOption) {
    if (pngPrefix.empty()) throw UsageError("--png takes a file name prefix, not \"\"");
    options.pngPrefix = pngPrefix;
  }
  if (*svgOption) {
    if (svgPrefix.empty()) throw UsageError("--svg takes a file name prefix, not \"\"");
    options.svgPrefix = svgPrefix;
  }
  options.runsGiven = runsOption->count() > 0;
  options.plotWidthGiven = plotWidthOption->count() > 0;
  options.durationSeconds = studyTexts.takeDuration();
  options.logFile = studyTexts.takeLog();
  options.study = studyTexts.takeStudy();
  options.breakdown = breakdown;
  if (*packetsOption) {
    if (packetsFile.empty()) throw UsageError("--packets takes a file name, not \"\"");
    options.packetsFile = packetsFile;
  }
  return parsed;
}

void checkPlotWidth(const CommandLineOptions& options, int hscale) {
  const float xStep = packetStepTwips(hscale);
  const float packets = packetCount(CallLength{static_cast<float>(options.plotWidthTwips)}, hscale);
  if (options.plotWidthTwips > kMaximumPlotWidthTwips) {
    throw UsageError("--plot-width takes at most 1000000 twips, not " + options.plotWidthText);
  }
  if (!(packets >= 1.0f)) {
    char step[32];
    std::snprintf(step, sizeof step, "%g", static_cast<double>(xStep));
    throw UsageError("--plot-width " + options.plotWidthText + " holds no packet at hscale " +
                     std::to_string(hscale) + ", where a packet takes " + step + " twips");
  }
}

}  // namespace linkwright
