/*
 * Turns the arguments into CommandLineOptions and builds the help text those options print. Every
 * option in the option table is declared to CLI11 with its rule and its needs and excludes links.
 * After parsing, the texts given are gathered by long name into OptionTexts. Help, version and
 * settings-listing requests return at once; otherwise once-only options given twice are refused,
 * and the run, study and capture groups are read in that order. commandOf and
 * refuseUnhonouredOptions then match the options to one command, and checkPlotWidth waits for the
 * resolved zoom. The help sections are generated from the settings registry, the figure catalogue
 * and the delay-part and loss-stage tables, wrapped within 79 columns.
 */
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

#include "engine/loss_stage.h"
#include "engine/run_error.h"
#include "metrics/delay_budget.h"
#include "option_rule.h"
#include "option_table.h"
#include "option_texts.h"
#include "option_values.h"
#include "output/plot_call_length.h"
#include "report/seed_text.h"
#include "run/figure_catalogue.h"
#include "scenario/setting_registry.h"
#include "scenario/settings_listing.h"
#include "usage_error.h"

namespace linkwright {

namespace {

// The option's text passed its rule when the command line was read.
template <typename Value>
Value ruled(const std::optional<Value>& value) {
  // The parser has already checked this text against the option's rule, so an empty reading means
  // the rule and the reader disagree; that is a program error, not a usage error.
  if (!value) throw std::logic_error("an option's text passed its rule but cannot be read");
  return *value;
}

// One line per setting: two blanks, the name padded to column 21, the kind word, the opening value
// in brackets, then the label; list settings are followed by their entries.
std::string settingsHelp() {
  std::string text;
  for (const SettingInfo& info : allSettings()) {
    std::string line = "  " + std::string(info.name);
    // A name of 19 or more characters still gets one separating blank, because the width is at
    // least size + 1.
    line.resize(std::max<std::size_t>(line.size() + 1, 21), ' ');
    line += std::string(settingKindWord(info.kind)) + " [" + openingValueText(info) + "]  " +
            std::string(info.label);
    text += line + '\n';
    if (info.kind == SettingKind::kList) {
      // The entries, wrapped under the name within 79 columns.
      const std::string indent(23, ' ');
      std::string entries = indent;
      // Each entry but the last ends in " |", so a line break only ever falls after a separator.
      for (std::size_t i = 0; i < info.catalogue.size(); ++i) {
        std::string entry(info.catalogue[i].text);
        if (i + 1 < info.catalogue.size()) entry += " |";
        // A new line starts only when the line already holds an entry, so an entry wider than the
        // room left after the 23-column indent goes on a line by itself instead of leaving an
        // empty line behind.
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

// Margin 13 puts the keys under the text column of the output section in the help.
std::string fieldKeysHelp() {
  std::vector<std::string> keys;
  for (const FigureInfo& figure : fieldFigures()) keys.emplace_back(figure.key);
  return wrappedWords(keys, 13);
}

// Figures with an empty jsonKey do not appear in the JSON "figures" object, so they are left out
// here.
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
  // The key list ends a sentence in the help text, so the last key carries the full stop.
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
      // find returns npos after the last word, and min turns that into the string's end; stepping
      // past the blank means two blanks in a row give an empty word.
      const std::size_t end = std::min(meaning.find(' ', at), meaning.size());
      words.push_back(meaning.substr(at, end - at));
      at = end + 1;
    }
    std::string wrapped = wrappedWords(words, 22);
    // The first wrapped line's own 22-blank margin is cut, because the key-and-unit part already
    // fills those columns.
    text += line + wrapped.substr(22);
  }
  return text;
}

// Combines the study options' help with the call-length options' help, in that order.
std::string studyHelpText() {
  return "\nStudies: many points, each a batch of runs, on every core.\n" +
         optionHelpBlock(OptionGroup::kStudies) +
         "Every point starts the random sequence where --runs N [--seed S] starts it, so\n"
         "a point's figures equal that command's --summary and points are paired.\n\n" +
         optionHelpBlock(OptionGroup::kCallLength);
}

// The help is assembled from fixed text and generated lists, so keys, figures and settings always
// match the tables they come from.
std::string helpText() {
  return usageText() + R"(
Runs the simulation of one call without the window, as pressing Run does, and
prints the twelve result fields of every run.

Options:
)" + optionHelpBlock(OptionGroup::kOptions) +
         R"(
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
  --sweep jitterbuff=* (or codectype=...)  a study: each point rates every
             stream at its value, each stream one run of the point (in the
             order listed), so the rows, --format, --figures, --best, --plot,
             --manifest and --jobs are a sweep's; --runs, --seed, --shard,
             --precision and --log-dir are refused.
  Exit status 1 for a file that is not a capture, holds no RTP stream, is cut
  short, or has a stream whose sequence numbers restart (the packets before
  the cut or the restart are rated and printed).
)";
}

}  // namespace

// The same synopsis text, with the program name and a "usage: " lead.
std::string usageText() {
  return synopsisText("linkwright-cli", "usage: ");
}

namespace {

// Every option of the table declared to the parser, with its rule and the
// options it needs or excludes; what it gives is read by name once parsed.
std::vector<std::pair<const OptionInfo*, CLI::Option*>> declareOptions(CLI::App& app) {
  std::vector<std::pair<const OptionInfo*, CLI::Option*>> declared;
  for (const OptionInfo& info : optionTable()) {
    // CLI11 takes comma-separated names, with the short name before the long one when there is a
    // short name.
    const std::string names = info.shortName.empty() ? info.name : info.shortName + "," + info.name;
    CLI::Option* option = nullptr;
    // A flag takes no text, so its count is just the number of times it is mentioned.
    if (info.count == ValueCount::kFlag) {
      option = app.add_flag(names);
    } else {
      option = app.add_option(names);
      // Each mention is kept, so a second one can be named as such.
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
      // kManyAfter takes one or more texts after a single mention. Every other valued option takes
      // exactly one text per mention, so it cannot swallow the arguments that follow.
      if (info.count == ValueCount::kManyAfter) {
        option->expected(1, CLI::detail::expected_max_vector_size)->allow_extra_args(true);
      } else {
        option->allow_extra_args(false);
      }
      // The rule runs during parsing, which is why the readers further down can wrap their results
      // in ruled().
      if (info.rule) option->check(*info.rule);
    }
    declared.emplace_back(&info, option);
  }
  // Looks up a declared option by long name. A name in needs or excludes that is missing from the
  // table is a table fault, hence logic_error rather than UsageError.
  const auto named = [&](const std::string& name) {
    for (const auto& [info, option] : declared) {
      if (info->name == name) return option;
    }
    throw std::logic_error("the option table names an option it does not hold: " + name);
  };
  // The links are made in a second pass because a needed or excluded option can come later in the
  // table than the option that names it.
  for (const auto& [info, option] : declared) {
    for (const std::string& needed : info->needs) option->needs(named(needed));
    for (const std::string& excluded : info->excludes) option->excludes(named(excluded));
  }
  return declared;
}

// The parser's own error in the program's words: the option given twice,
// or given without its text.
std::string parserMessage(const CLI::ParseError& error) {
  // Only argument-count mismatches are reworded: the option name is the text before the first ':'
  // of CLI11's message, and a message mentioning both "required" and "missing" becomes "NAME needs
  // TAKES". Every other parse error goes to usageMessage.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const std::string what = error.what();
    const OptionInfo* option = findOption(what.substr(0, what.find(':')));
    if (option != nullptr && what.find("required") != std::string::npos &&
        what.find("missing") != std::string::npos) {
      return option->name + " needs " + option->takes;
    }
  }
  return usageMessage(error);
}

OptionTexts givenTexts(const std::vector<std::pair<const OptionInfo*, CLI::Option*>>& declared) {
  OptionTexts texts;
  for (const auto& [info, option] : declared) {
    // Options that were not given are left out entirely, so given() is false for them.
    if (option->count() == 0) continue;
    if (info->count == ValueCount::kFlag) {
      // A flag is stored as one empty text per mention, so counting its texts counts how many
      // times it was given.
      texts.add(info->name, std::vector<std::string>(option->count()));
    } else {
      texts.add(info->name, option->results());
    }
  }
  return texts;
}

// An option that takes one text and is given again: the first would be lost.
void refuseRepeats(const OptionTexts& texts) {
  // Only kOnce options are checked; repeatable options such as --set keep every text, in order.
  for (const OptionInfo& info : optionTable()) {
    if (info.count == ValueCount::kOnce && texts.all(info.name).size() > 1)
      throw UsageError(info.name + " is given twice");
  }
}

// The texts an informational option prints instead of running, if one is given.
std::optional<std::string> informationRequested(const OptionTexts& texts) {
  // When several informational options are given, help wins over version, and version over the
  // settings listing.
  if (texts.given("--help")) return helpText();
  if (texts.given("--version")) return versionText();
  if (texts.given("--list-settings")) return settingsListing();
  return std::nullopt;
}

void readRunOptions(const OptionTexts& texts, CommandLineOptions& options) {
  options.assignments = texts.all("--set");
  options.strict = texts.given("--strict");
  if (texts.given("--scenario")) options.scenarioFile = texts.text("--scenario");
  // runs stays 1 unless --runs is given; runsGiven keeps the two cases apart for later checks.
  if (texts.given("--runs")) options.runs = ruled(readRuns(texts.text("--runs")));
  if (texts.given("--seed"))
    options.seed = static_cast<std::uint32_t>(ruled(parseSeedText(texts.text("--seed"))));
  if (texts.given("--plot-width")) {
    options.plotWidthTwips = ruled(readPlainNumber(texts.text("--plot-width")));
    // The text is kept exactly as typed so that checkPlotWidth's messages quote the user's own
    // text.
    options.plotWidthText = texts.text("--plot-width");
  }
  if (texts.given("--json")) options.format = OutputFormat::kJson;
  // --summary is read after --json, so if both get this far the summary format is the one kept.
  if (texts.given("--summary")) options.format = OutputFormat::kSummary;
  if (texts.given("--png")) options.pngPrefix = texts.text("--png");
  if (texts.given("--svg")) options.svgPrefix = texts.text("--svg");
  options.runsGiven = texts.given("--runs");
  options.plotWidthGiven = texts.given("--plot-width");
  options.durationSeconds = takeDuration(texts);
  options.logFile = takeLog(texts);
  options.breakdown = texts.given("--breakdown");
  if (texts.given("--packets")) options.packetsFile = texts.text("--packets");
  if (texts.given("--pcap")) options.pcapFile = texts.text("--pcap");
  options.capacity = texts.given("--capacity");
  if (texts.given("--voice-share"))
    options.voiceSharePct = ruled(readVoiceShare(texts.text("--voice-share")));
  if (texts.given("--erlangs")) options.erlangs = ruled(readErlangs(texts.text("--erlangs")));
  if (texts.given("--blocking"))
    options.blockingPct = ruled(readBlocking(texts.text("--blocking")));
}

void readCaptureOptions(const OptionTexts& texts, CommandLineOptions& options) {
  if (texts.given("--rate")) options.rateFile = texts.text("--rate");
  if (texts.given("--rtp-port")) options.rtpPort = ruled(readRtpPort(texts.text("--rtp-port")));
  // Each --payload-type is parsed as it comes, in the order given.
  for (const std::string& text : texts.all("--payload-type")) {
    options.payloadTypes.push_back(parsePayloadTypeOption(text));
  }
  if (texts.given("--base-delay"))
    options.baseDelayMs = ruled(readBaseDelay(texts.text("--base-delay")));
}

// Must run after readRunOptions, because the --figures check reads options.format.
void readStudyOptions(const OptionTexts& texts, CommandLineOptions& options) {
  options.mergeFiles = texts.all("--merge");
  options.study = takeStudy(texts);
  options.figures = takeFigures(texts);
  // Without a study, --figures only makes sense with --summary; an empty list means every figure.
  if (!options.figures.empty() && !options.study && options.format != OutputFormat::kSummary) {
    throw UsageError(
        "--figures picks the figures of --summary or of a study (--sweep, --compare, "
        "--find)");
  }
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
  CLI::App app{"", "linkwright-cli"};
  // Calling set_help_flag with no name removes CLI11's built-in help, so --help is handled like
  // any other option from the table.
  app.set_help_flag();  // help is ours, so its text and exit status are too
  const auto declared = declareOptions(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // If --help was already counted when parsing failed, the help is printed instead of the parse
    // error.
    for (const auto& [info, option] : declared) {
      if (info->name == "--help" && option->count() > 0)
        return ParsedCommandLine{true, helpText(), {}};
    }
    throw UsageError(parserMessage(error));
  }
  const OptionTexts texts = givenTexts(declared);
  ParsedCommandLine parsed;
  // Informational requests return before the repeat and command checks, so they are never refused
  // for accompanying options.
  if (auto information = informationRequested(texts)) {
    parsed.helpRequested = true;
    parsed.helpText = std::move(*information);
    return parsed;
  }
  // Refused before any value is read; otherwise a second --runs, for example, would silently
  // replace the first.
  refuseRepeats(texts);
  CommandLineOptions& options = parsed.options;
  // The full argv, program name included, is kept for a study's manifest.
  options.commandLine.assign(argv, argv + argc);
  // givenOptions follows the table's order, not the command line's, so the option named by
  // refuseUnhonouredOptions is the first in table order.
  for (const OptionInfo& info : optionTable()) {
    if (texts.given(info.name)) options.givenOptions.push_back(info.name);
  }
  readRunOptions(texts, options);
  readStudyOptions(texts, options);
  readCaptureOptions(texts, options);
  return parsed;
}

// Precedence: --merge, then --rate, then a study, then plain runs. With both --merge and --rate
// the command is kMerge, and --rate is refused only if its table entry leaves kMerge out.
Command commandOf(const CommandLineOptions& options) {
  if (!options.mergeFiles.empty()) return Command::kMerge;
  if (options.rateFile) return options.study ? Command::kCaptureSweep : Command::kRate;
  return options.study ? Command::kStudy : Command::kRun;
}

void refuseUnhonouredOptions(const CommandLineOptions& options) {
  const Command command = commandOf(options);
  // Stops at the first given option whose table entry does not list the chosen command. The
  // message depends on the command and on which other command the option does serve.
  for (const std::string& name : options.givenOptions) {
    // Every name in givenOptions came from the table, so findOption finds it here.
    const OptionInfo& info = *findOption(name);
    if (appliesTo(info.commands, command)) continue;
    switch (command) {
      case Command::kMerge:
        throw UsageError(name + " excludes --merge");
      case Command::kRate:
        throw UsageError("--rate excludes " + name);
      case Command::kCaptureSweep:
        // In a capture sweep, an option meant for runs-based studies is refused with the reason
        // that the points only rate streams; a rate-only option is refused because a sweep prints
        // a study's rows instead.
        if (appliesTo(info.commands, Command::kStudy)) {
          throw UsageError("--sweep over a capture excludes " + name +
                           ": its points rate the capture's streams and run nothing");
        }
        if (appliesTo(info.commands, Command::kRate)) {
          throw UsageError("--sweep over a capture excludes " + name +
                           ": it prints a study's rows (see --format)");
        }
        throw UsageError("--rate excludes " + name);
      case Command::kStudy:
        // In a study, an option that serves --rate asks for --rate; any other is a plain-runs
        // option.
        if (appliesTo(info.commands, Command::kRate)) throw UsageError(name + " requires --rate");
        throw UsageError(name + " goes with plain runs, not a study");
      case Command::kRun:
        if (appliesTo(info.commands, Command::kStudy))
          throw UsageError(name + " needs a study: --sweep, --compare or --find");
        throw UsageError(name + " requires --rate");
    }
  }
}

std::string versionText() {
  // LINKWRIGHT_VERSION is pasted into the literal at compile time, so it must be a string literal
  // macro.
  return "linkwright-cli " LINKWRIGHT_VERSION "\n";
}

void checkPlotWidth(const CommandLineOptions& options, int hscale) {
  const float xStep = packetStepTwips(hscale);
  const double packets =
      packetCount(callLengthAcross(static_cast<float>(options.plotWidthTwips), hscale));
  // The width limit is checked before the packet count, so an oversized width is reported as too
  // large even when it would hold packets.
  if (options.plotWidthTwips > kMaximumPlotWidthTwips) {
    throw UsageError("--plot-width takes at most 1000000 twips, not " + options.plotWidthText);
  }
  // The negated comparison also refuses a NaN count, not only a count below one.
  if (!(packets >= 1.0)) {
    char step[32];
    // %g prints the packet step without trailing zeros for the message.
    std::snprintf(step, sizeof step, "%g", static_cast<double>(xStep));
    throw UsageError("--plot-width " + options.plotWidthText + " holds no packet at hscale " +
                     std::to_string(hscale) + ", where a packet takes " + step + " twips");
  }
}

}  // namespace linkwright
