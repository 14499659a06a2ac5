#include "command_line_options.h"

#include "capture/media_description.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "capture/media_description.h"
#include "engine/loss_stage.h"
#include "engine/run_error.h"
#include "metrics/delay_budget.h"
#include "option_rule.h"
#include "report/seed_text.h"
#include "run/figure_catalogue.h"
#include "scenario/setting_registry.h"
#include "scenario/settings_listing.h"
#include "usage_error.h"

namespace linkwright {

namespace {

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

std::optional<std::int64_t> readRuns(std::string_view text) {
  const auto runs = wholeNumber(text);
  if (!runs || *runs < 1 || *runs > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(*runs);
}

// A plain decimal number: digits first, so no sign, "inf" or "nan".
std::optional<double> readPlainNumber(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  const bool plain = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) != 0);
  if (!plain || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> readRtpPort(std::string_view text) {
  const auto port = wholeNumber(text);
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(*port);
}

std::optional<double> readBaseDelay(std::string_view text) {
  const auto delay = readPlainNumber(text);
  if (!delay || *delay > 1e9) return std::nullopt;
  return delay;
}

bool notEmpty(std::string_view text) {
  return !text.empty();
}

// The option's text passed its rule when the command line was read.
template <typename Value>
Value ruled(const std::optional<Value>& value) {
  if (!value) throw std::logic_error("an option's text passed its rule but cannot be read");
  return *value;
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

std::string delayPartsHelp() {
  std::vector<std::string> keys;
  for (const DelayPartInfo& part : kDelayPartTable) keys.emplace_back(part.key);
  return wrappedWords(keys, 13);
}

std::string lossStagesHelp() {
  std::vector<std::string> keys;
  for (const LossStageInfo& stage : kLossStageTable) keys.emplace_back(stage.key);
  keys.back() += '.';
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
                       (--figures LIST: only those figures, in that order)
  --png PREFIX         PREFIX-delay.png and PREFIX-quality.png: the last
                       run's plots as the window draws them
  --svg PREFIX         PREFIX-delay.svg and PREFIX-quality.svg: the same as
                       vector drawings, in twips
  --breakdown          after the results, where the delay comes from, what
                       each impairment costs R, the standard rating beside
                       R-CQ and where the loss comes from (not with --json,
                       whose "delay", "rating", "standard" and "loss" carry
                       the same)
  --packets FILE.csv   one CSV row for each packet of every run: its delay
                       parts, mouth-to-ear and network delay, running R and
                       the stage that lost it
  --pcap FILE.pcap     every run's packets as the far end's network interface
                       sees them: one RTP stream a run (see Captures below)
  --rate FILE          rate the RTP streams of a packet capture instead of
                       running the simulation (see Captures below)
  --rtp-port N         with --rate: only UDP to or from port N, all of it RTP
  --payload-type PT=ENCODING/CLOCK
                       with --rate: what payload type PT carries where no SDP
                       in the capture and no static type says (repeatable;
                       as 96=opus/48000)
  --base-delay MS      with --rate: the one-way delay of the fastest packet
                       (default 0), which makes the capture's delays absolute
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
             "packets": n, "figures": {...}, "delay": {...}, "rating": {...},
             "standard": {...}, "loss": {...}}
             "figures": the figures behind the fields unrounded, by the keys
)" + jsonKeysHelp() +
         R"(             null where the run gives none.
             "delay": over the run's played packets (null when none was
             played): {"mouthToEarMs": {"mean", "p50", "p95", "max"},
             "parts": {PART: {"mean", "p95"}, ...}, "g114": BAND}, PART in
             path order (they add up to each packet's delay):
)" + delayPartsHelp() +
         R"(             BAND the ITU-T G.114 planning band of the mean:
             acceptable (up to 150 ms), caution (up to 400 ms), unacceptable.
             Percentiles by nearest rank.
             "rating": {"base", "codecIe", "lossImpairment", "rDelayMs",
             "delayImpairment", "rLq", "rCq"}: R-LQ is base - codecIe -
             lossImpairment and R-CQ that less delayImpairment (0.1 per ms
             of rDelayMs above 100), each clamped to 0..100. rDelayMs is
             the jitter buffer's running average of the arriving packets'
             network delay (each weighted 1/16) as it stands after the last
             packet, plus the buffer: it follows the call's last seconds, so
             it spreads far more from run to run than the mean delay does.
             MOS = 1 + 0.033 R + 7e-6 R (R - 60) (100 - R).
             "standard": ITU-T G.107 with its default values (narrowband,
             A = 0), from the same call (null when no packet was played):
             {"taMs", "ppl", "burstR", "idte", "idle", "idd", "ieEff", "r",
             "mos"}; Ta the mean mouth-to-ear delay of the played packets
             (T = Ta, Tr = 2 Ta), Ppl the lost and discarded packets in %,
             BurstR = 1/(p + q) (p: share of good packets followed by an
             impaired one, q: of impaired ones followed by a good one), the
             codec's Ie and Bpl from ITU-T G.113 Appendix I; r = 94.77 -
             1.41 - idte - idle - idd - ieEff, not clamped; MOS = 1 +
             0.035 R + 7e-6 R (R - 60) (100 - R), 1 below R 0, 4.5 above 100.
             "loss": {"packets", "lost", "firstStage": {STAGE: n, ...},
             "everyStage": {STAGE: n, ...}, "discarded": {"early", "late"}}:
             each lost packet counted at the first stage on its path that
             lost it, and at every stage that did; STAGE in path order:
)" + lossStagesHelp() +
         R"(             Numbers in shortest round-trip form with a point, whatever the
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
             and the terms of R-LQ and R-CQ (means over the runs); then the
             standard rating's terms beside R-CQ's (means over the runs) and
             where the loss comes from (packets, % of packets, share of the
             lost and discarded ones, over all runs).
  --packets  FILE.csv, with a header row: run,index,fate (played, discarded
             or lost), the twelve parts as PARTMs, mouthToEarMs,
             networkDelayMs, runningR, lossStage; a lost packet's delay
             cells empty; lossStage the first STAGE that lost the packet,
             jitterBufferEarly or jitterBufferLate for a discarded one,
             empty for a played one.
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
)" + studyHelpText() +
         R"(
Captures:
  --pcap FILE.pcap writes a pcap file (nanosecond timestamps, Ethernet, IPv4,
  UDP, RTP) beside FILE.pcap and renames it into place once every run has
  ended: run K is RTP stream K, from 192.0.2.10 port 16384+2(K-1) to
  198.51.100.20 port 5004, SSRC 0x4c570000+K, payload type 0 (G.711, 160
  bytes) or 18 (G.729A, 20 bytes), one packet each 20 ms of the run, each
  packet not lost stamped at its send time plus its network delay. The first
  run starts at 2026-01-01T00:00:00Z, each next one on a whole second one to
  two seconds after the last packet before it. A run that stops leaves no
  file.

  --rate FILE reads a pcap or pcapng file (Ethernet, VLAN tags, Linux cooked
  capture v1 and v2, raw IPv4 and IPv6), finds its RTP streams (UDP payloads
  of RTP version 2 with a steady SSRC) and rates each as a run: the capture's
  own figures (packets expected from the sequence range, received, lost,
  duplicated, out of order; the RFC 3550 interarrival jitter at the end and
  at its highest; the transit delay's minimum, mean, 95th percentile and
  maximum, plus --base-delay), then the model's jitter buffer (jitterbuff),
  loss runs and R and MOS on those arrivals, with the codec's constants
  (codectype; by default the payload type's: G.711PLC for 0 and 8, G.729A
  for 18). Other settings do not apply. Output:
  (default)  a header line, then for each stream its name, codec, the twelve
             field texts and Expected Received Lost Duplicated OutOfOrder
             RtpJitterMs RtpMaxJitterMs DelayMinMs DelayMeanMs DelayP95Ms
             DelayMaxMs, tab-separated
  --json     per stream {"stream": {...}, "capture": {...}, "run": k, ...}
             with the members of a run's line
  --summary, --breakdown, --packets  over the streams as over runs
  --sweep jitterbuff=* (or codectype=...)  one line for each value and
             stream: the value, the stream's name and its twelve fields.
  Exit status 1 for a file that is not a capture, holds no RTP stream, is cut
  short, or has a stream whose sequence numbers restart (the packets before
  the cut or the restart are rated and printed).
)";
}

}  // namespace

std::string usageText() {
  return "usage: linkwright-cli [--set NAME=VALUE]... [--scenario FILE] [--runs N] [--seed N]\n"
         "                      [--plot-width TWIPS] [--json | --summary] [--png PREFIX]"
         " [--svg PREFIX]\n"
         "                      [--breakdown] [--packets FILE.csv] [--duration SECONDS]"
         " [--log FILE|none]\n"
         "                      [--strict] [--list-settings] [--pcap FILE.pcap]\n"
         "       linkwright-cli (--sweep NAME=VALUES... | --compare NAME=A,B... |"
         " --find NAME=LO:HI --until COND)\n"
         "                      [--runs N] [--jobs N] [--shard K/N]"
         " [--format tsv|csv|jsonl|table]\n"
         "                      [--no-header] [--plot FILE]... [--plot-figure NAME]"
         " [--plot-title TEXT]\n"
         "                      [--plot-size WxH] [--figures LIST] [--best FIGURE]\n"
         "                      [--precision FIGURE=HALFWIDTH [--max-runs N]]"
         " [--manifest FILE.json]\n"
         "       linkwright-cli --merge FILE...\n"
         "       linkwright-cli --rate FILE [--rtp-port N] [--base-delay MS]"
         " [--payload-type PT=ENCODING/CLOCK]..."
         " [--set jitterbuff=...]\n"
         "                      [--set codectype=...] [--json | --summary] [--breakdown]"
         " [--packets FILE.csv]\n"
         "                      [--sweep jitterbuff=*]\n";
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
  std::string pcapFile;
  std::string rateFile;
  std::string rtpPort;
  std::vector<std::string> payloadTypes;
  std::string baseDelay;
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
  // --rate first, so that what it excludes is named after it.
  auto* rateOption = app.add_option("--rate", rateFile)->check(optionRule("a file name", notEmpty));
  auto* rtpPortOption =
      app.add_option("--rtp-port", rtpPort)
          ->check(optionRule("a UDP port from 1 to 65535",
                             [](auto text) { return readRtpPort(text).has_value(); }))
          ->needs(rateOption);
  auto* payloadTypeOption =
      app.add_option("--payload-type", payloadTypes)
          ->allow_extra_args(false)
          ->check(optionRule("PT=ENCODING/CLOCK, as 96=opus/48000",
                             [](auto text) {
                               try {
                                 parsePayloadTypeOption(std::string(text));
                                 return true;
                               } catch (const std::invalid_argument&) {
                                 return false;
                               }
                             }))
          ->needs(rateOption);
  auto* baseDelayOption =
      app.add_option("--base-delay", baseDelay)
          ->check(optionRule("a delay in ms from 0 to 1000000000",
                             [](auto text) { return readBaseDelay(text).has_value(); }))
          ->needs(rateOption);
  // A capture is rated once, as it was recorded, so nothing that makes runs goes with it.
  auto* runsOption = app.add_option("--runs", runs)
                         ->check(optionRule("a whole number of 1 or more",
                                            [](auto text) { return readRuns(text).has_value(); }))
                         ->excludes(rateOption);
  auto* seedOption =
      app.add_option("--seed", seed)
          ->check(optionRule("a whole number from 0 to 4294967295",
                             [](auto text) { return parseSeedText(text).has_value(); }))
          ->excludes(rateOption);
  auto* plotWidthOption = app.add_option("--plot-width", plotWidth)
                              ->check(optionRule("a number of twips", [](auto text) {
                                return readPlainNumber(text).has_value();
                              }));
  auto* jsonFlag = app.add_flag("--json", json);
  auto* summaryFlag = app.add_flag("--summary", summary);
  auto* pngOption = app.add_option("--png", pngPrefix)
                        ->check(optionRule("a file name prefix", notEmpty))
                        ->excludes(rateOption);
  auto* svgOption = app.add_option("--svg", svgPrefix)
                        ->check(optionRule("a file name prefix", notEmpty))
                        ->excludes(rateOption);
  auto* breakdownFlag = app.add_flag("--breakdown", breakdown);
  auto* packetsOption =
      app.add_option("--packets", packetsFile)->check(optionRule("a file name", notEmpty));
  auto* pcapOption = app.add_option("--pcap", pcapFile)
                         ->check(optionRule("a file name", notEmpty))
                         ->excludes(rateOption);
  jsonFlag->excludes(summaryFlag);
  // The report is for people; --json's "delay" and "rating" carry it for programs.
  jsonFlag->excludes(breakdownFlag);
  StudyOptionTexts studyTexts;
  studyTexts.addTo(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (help) return ParsedCommandLine{true, helpText(), {}};
    throw UsageError(usageMessage(error));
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
  options.commandLine.assign(argv, argv + argc);
  options.mergeFiles = studyTexts.takeMerge();
  options.strict = strict;
  options.assignments = std::move(assignments);
  if (*scenarioOption) options.scenarioFile = scenarioFile;
  if (*runsOption) options.runs = ruled(readRuns(runs));
  if (*seedOption) options.seed = static_cast<std::uint32_t>(ruled(parseSeedText(seed)));
  if (*plotWidthOption) {
    options.plotWidthTwips = ruled(readPlainNumber(plotWidth));
    options.plotWidthText = plotWidth;
  }
  if (json) options.format = OutputFormat::kJson;
  if (summary) options.format = OutputFormat::kSummary;
  if (*pngOption) options.pngPrefix = pngPrefix;
  if (*svgOption) options.svgPrefix = svgPrefix;
  options.runsGiven = runsOption->count() > 0;
  options.plotWidthGiven = plotWidthOption->count() > 0;
  options.durationSeconds = studyTexts.takeDuration();
  options.logFile = studyTexts.takeLog();
  options.study = studyTexts.takeStudy();
  options.figures = studyTexts.takeFigures();
  if (!options.figures.empty() && !options.study && !summary) {
    throw UsageError(
        "--figures picks the figures of --summary or of a study (--sweep, --compare, "
        "--find)");
  }
  options.breakdown = breakdown;
  if (*packetsOption) options.packetsFile = packetsFile;
  if (*pcapOption) options.pcapFile = pcapFile;
  if (*rateOption) options.rateFile = rateFile;
  if (*rtpPortOption) options.rtpPort = ruled(readRtpPort(rtpPort));
  if (*payloadTypeOption) {
    for (const std::string& text : payloadTypes) {
      options.payloadTypes.push_back(parsePayloadTypeOption(text));
    }
  }
  if (*baseDelayOption) options.baseDelayMs = ruled(readBaseDelay(baseDelay));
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
