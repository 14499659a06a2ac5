/*
 * Holds the single table of command-line options and renders help and synopsis text from it.
 * makeOptionTable lists each option with its value name, the commands it belongs to, the commands
 * it leads, its validator, help entries, synopsis piece, example and completion kind. optionTable
 * builds that list once, and every lookup and renderer walks it in its stored order.
 * optionHelpBlock lays one group's help entries out in two columns. synopsisText writes one
 * wrapped usage line for each entry of kCommandTable, putting each command's leading options
 * first. findOption and commandInfo are linear lookups by name and by command.
 */
#include "option_table.h"

#include <algorithm>
#include <stdexcept>

#include "base/message_text.h"
#include "capture/media_description.h"
#include "option_rule.h"
#include "option_values.h"
#include "output/canvas_geometry.h"
#include "report/seed_text.h"
#include "run/figure_catalogue.h"
#include "study/precision_target.h"
#include "study/study_input_error.h"

namespace linkwright {

namespace {

// Each single command as a one-member CommandSet, so table entries can name several commands by
// joining these with |.
constexpr CommandSet kRun = static_cast<CommandSet>(Command::kRun);
constexpr CommandSet kStudy = static_cast<CommandSet>(Command::kStudy);
constexpr CommandSet kRate = static_cast<CommandSet>(Command::kRate);
constexpr CommandSet kCaptureSweep = static_cast<CommandSet>(Command::kCaptureSweep);
constexpr CommandSet kMerge = static_cast<CommandSet>(Command::kMerge);

// Rule for options whose value is a file name or prefix: only the empty text is refused, giving
// for example "takes a file name, not …".
bool notEmpty(std::string_view text) {
  return !text.empty();
}

// Checks whose message names the option before ours, as a rule's does.
CLI::Validator figureListRule() {
  // An empty returned string tells the validator the text is accepted; any other string becomes
  // its message as it stands.
  return CLI::Validator(
      [](const std::string& text) {
        std::string error;
        // figureList's return value is dropped; only the error text it fills in matters here.
        figureList(text, error);
        return error;
      },
      "FIGURE[,FIGURE...]");
}

CLI::Validator figureKeyRule() {
  return CLI::Validator(
      [](const std::string& text) {
        // A key that findFigure knows is accepted with an empty message.
        if (findFigure(text) != nullptr) return std::string();
        // Otherwise the refusal names the text and appends whatever key nearestFigureKey gives for
        // it.
        return "no figure is called " + quotedForMessage(text) + "; the nearest is " +
               std::string(nearestFigureKey(text));
      },
      "FIGURE");
}

CLI::Validator precisionRule() {
  // parsePrecisionTarget's result is discarded; only whether it throws StudyInputError matters,
  // and that error's text becomes the message. Other exception types are not caught here.
  return CLI::Validator(
      [](const std::string& text) {
        try {
          parsePrecisionTarget(text);
          return std::string();
        } catch (const StudyInputError& error) {
          return std::string(error.what());
        }
      },
      "");
}

// Entry order matters: optionHelpBlock writes help entries, and synopsisText writes synopsis
// pieces and a study's alternatives, in this order. findOption returns the first entry that
// matches.
std::vector<OptionInfo> makeOptionTable() {
  using G = OptionGroup;
  using V = ValueCount;
  using C = Completion;
  // Used only inside --plot-width's help text to quote the canvas default; the cast to int drops
  // any fraction before printing.
  const std::string width = std::to_string(static_cast<int>(kDelayCanvasWidthTwips));
  // Every command except kMerge reads settings, so --set, --scenario and --strict apply to those
  // four commands only.
  const CommandSet settings = kRun | kStudy | kRate | kCaptureSweep;
  // An option may carry help entries in two groups with different wording, as --runs does under
  // options and under studies. Options with no help entry, such as --tolerance, --no-header or
  // --max-runs, are described inside another option's text. Options with no synopsis, such as
  // --until, --summary or the --capacity companions, appear inside another option's synopsis
  // string ("--find NAME=LO:HI --until COND", "[--json | --summary]"). Because synopsisText skips
  // empty synopses, each of these is shown once.
  std::vector<OptionInfo> table = {
      {.name = "--set",
       .valueName = "NAME=VALUE",
       .count = V::kEachTime,
       .takes = "a setting as NAME=VALUE",
       .commands = settings,
       .help = {{G::kOptions, "--set NAME=VALUE",
                 "a setting by the window's control name (repeatable)"}},
       .synopsis = "[--set NAME=VALUE]...",
       .example = {"--set", "LocalLanOccup=30"},
       .completion = C::kSetting},
      {.name = "--scenario",
       .valueName = "FILE",
       .takes = "a file name",
       .commands = settings,
       .help = {{G::kOptions, "--scenario FILE",
                 "settings from a JSON file; --set overrides them"}},
       .synopsis = "[--scenario FILE]",
       .example = {"--scenario", "busy.json"},
       .completion = C::kFile},
      {.name = "--strict",
       .count = V::kFlag,
       .commands = settings,
       .help = {{G::kOptions, "--strict",
                 "stop with a usage error where a setting would only\n"
                 "be warned about (a number read in part, or outside\n"
                 "the range where it means something)"}},
       .synopsis = "[--strict]",
       .example = {"--strict"}},
      {.name = "--list-settings",
       .count = V::kFlag,
       .commands = kAnyCommand,
       .help = {{G::kOptions, "--list-settings",
                 "every setting: its range, entries and what it does"}},
       .synopsis = "[--list-settings]",
       .example = {"--list-settings"},
       .informational = true},
      {.name = "--sweep",
       .valueName = "NAME=VALUES",
       .count = V::kEachTime,
       .takes = "NAME=VALUES",
       .commands = kStudy | kCaptureSweep,
       .leads = kStudy | kCaptureSweep,
       .help = {{G::kStudies, "--sweep NAME=VALUES",
                 "vary a setting (repeatable: a grid, the first varying\n"
                 "slowest). VALUES: A,B,C; * for every entry of a list;\n"
                 "FROM:TO:STEP for a number (TO included when a step\n"
                 "lands on it)"}},
       .synopsis = "--sweep NAME=VALUES...",
       .example = {"--sweep", "codectype=*"},
       .completion = C::kSetting},
      {.name = "--compare",
       .valueName = "NAME=A,B...",
       .count = V::kEachTime,
       .takes = "NAME=A,B[,C...]",
       .commands = kStudy,
       .leads = kStudy,
       .help = {{G::kStudies, "--compare NAME=A,B[,C...]",
                 "paired differences of every figure against A, then\n"
                 "each side's mean and 95 % interval (value_mean,\n"
                 "value_ci95_low, value_ci95_high, against_mean, ...);\n"
                 "with --sweep, at every point of the sweep, each row\n"
                 "led by the swept settings' values"}},
       .synopsis = "--compare NAME=A,B...",
       .example = {"--compare", "codectype=G.711PLC,G.729A"},
       .completion = C::kSetting},
      {.name = "--find",
       .valueName = "NAME=LO:HI",
       .takes = "NAME=LO:HI",
       .commands = kStudy,
       .leads = kStudy,
       .help = {{G::kStudies, "--find NAME=LO:HI",
                 "bisection over a number setting for the first value"}},
       .synopsis = "--find NAME=LO:HI --until COND",
       .example = {"--find", "CoreLossRate=0:5", "--until", "MOSCQvalue<3.6"},
       .completion = C::kSetting},
      {.name = "--until",
       .valueName = "COND",
       .takes = "a condition FIGURE<X",
       .commands = kStudy | kCaptureSweep,
       .help = {{G::kStudies, "--until FIGURE<X",
                 "at which the figure's mean meets the condition (<, <=,\n"
                 ">, >=); --tolerance STEP (default 1 % of the range)"}},
       .example = {"--plot", "until.svg", "--until", "MOSCQvalue<3.6"},
       .completion = C::kFigure},
      {.name = "--tolerance",
       .valueName = "STEP",
       .takes = "a number above 0",
       .rule = optionRule("a number above 0",
                          [](auto text) { return positiveNumber(text).has_value(); }),
       .commands = kStudy,
       .needs = {"--find"},
       .synopsis = "[--tolerance STEP]",
       .example = {"--find", "CoreLossRate=0:5", "--until", "MOSCQvalue<3.6", "--tolerance",
                   "0.5"}},
      {.name = "--runs",
       .valueName = "N",
       .takes = "a whole number of 1 or more",
       .rule = optionRule("a whole number of 1 or more",
                          [](auto text) { return readRuns(text).has_value(); }),
       .commands = kRun | kStudy,
       .help = {{G::kOptions, "--runs N", "N runs in a row on one random sequence (default 1)"},
                {G::kStudies, "--runs N", "runs per point (default 10 in a study)"}},
       .synopsis = "[--runs N]",
       .example = {"--runs", "3"}},
      {.name = "--seed",
       .valueName = "N",
       .takes = "a whole number from 0 to 4294967295",
       .rule = optionRule("a whole number from 0 to 4294967295",
                          [](auto text) { return parseSeedText(text).has_value(); }),
       .commands = kRun | kStudy,
       .help = {{G::kOptions, "--seed N",
                 "start the generator as std::mt19937(N), N from 0 to\n"
                 "4294967295 (default: its default state)"}},
       .synopsis = "[--seed N]",
       .example = {"--seed", "7"}},
      {.name = "--plot-width",
       .valueName = "TWIPS",
       .takes = "a number of twips",
       .rule = optionRule("a number of twips",
                          [](auto text) { return readPlainNumber(text).has_value(); }),
       .commands = kRun | kStudy,
       .help = {{G::kOptions, "--plot-width TWIPS",
                 "the delay plot's width, which sets the packet count\n"
                 "with hscale (default " +
                     width +
                     ", the window's; at most\n"
                     "1000000, and at least one packet's width)"}},
       .synopsis = "[--plot-width TWIPS]",
       .example = {"--plot-width", "5000"}},
      {.name = "--json",
       .count = V::kFlag,
       .commands = kRun | kRate,
       .excludes = {"--summary", "--breakdown"},
       .help = {{G::kOptions, "--json", "one JSON object per run instead of the table"}},
       .synopsis = "[--json | --summary]",
       .example = {"--json"}},
      {.name = "--summary",
       .count = V::kFlag,
       .commands = kRun | kRate,
       .help = {{G::kOptions, "--summary",
                 "statistics over the runs instead of one line per run\n"
                 "(--figures LIST: only those figures, in that order)"}},
       .example = {"--summary"}},
      {.name = "--png",
       .valueName = "PREFIX",
       .takes = "a file name prefix",
       .rule = optionRule("a file name prefix", notEmpty),
       .commands = kRun,
       .help = {{G::kOptions, "--png PREFIX",
                 "PREFIX-delay.png and PREFIX-quality.png: the last\n"
                 "run's plots as the window draws them"}},
       .synopsis = "[--png PREFIX]",
       .example = {"--png", "plots"},
       .completion = C::kFile},
      {.name = "--svg",
       .valueName = "PREFIX",
       .takes = "a file name prefix",
       .rule = optionRule("a file name prefix", notEmpty),
       .commands = kRun,
       .help = {{G::kOptions, "--svg PREFIX",
                 "PREFIX-delay.svg and PREFIX-quality.svg: the same as\n"
                 "vector drawings, in twips"}},
       .synopsis = "[--svg PREFIX]",
       .example = {"--svg", "plots"},
       .completion = C::kFile},
      {.name = "--breakdown",
       .count = V::kFlag,
       .commands = kRun | kRate,
       .help = {{G::kOptions, "--breakdown",
                 "after the results, where the delay comes from, what\n"
                 "each impairment costs R, the standard rating beside\n"
                 "R-CQ and where the loss comes from (not with --json,\n"
                 "whose \"delay\", \"rating\", \"standard\" and \"loss\" carry\n"
                 "the same)"}},
       .synopsis = "[--breakdown]",
       .example = {"--breakdown"}},
      {.name = "--capacity",
       .count = V::kFlag,
       .commands = kRun,
       .help = {{G::kOptions, "--capacity",
                 "after the results, for each link of the path: its\n"
                 "rate, framing, bytes of a voice packet on it, one\n"
                 "call's bandwidth one way, the rate its occupancy\n"
                 "leaves free, the calls that fit in that and in\n"
                 "--voice-share PCT of the rate (default 100), and the\n"
                 "traffic in erlangs they take at --blocking P %\n"
                 "(default 1); with --erlangs A, the circuits A needs at\n"
                 "P by Erlang B, their bandwidth and whether it fits\n"
                 "(with --json: a \"capacity\" member last in each line)"}},
       .synopsis = "[--capacity [--voice-share PCT] [--erlangs A] [--blocking P]]",
       .example = {"--capacity"}},
      {.name = "--voice-share",
       .valueName = "PCT",
       .takes = "a per cent above 0 and at most 100",
       .rule = optionRule("a per cent above 0 and at most 100",
                          [](auto text) { return readVoiceShare(text).has_value(); }),
       .commands = kRun,
       .needs = {"--capacity"},
       .example = {"--capacity", "--voice-share", "33"}},
      {.name = "--erlangs",
       .valueName = "A",
       .takes = "traffic from 0 to 100000 erlangs",
       .rule = optionRule("traffic from 0 to 100000 erlangs",
                          [](auto text) { return readErlangs(text).has_value(); }),
       .commands = kRun,
       .needs = {"--capacity"},
       .example = {"--capacity", "--erlangs", "10"}},
      {.name = "--blocking",
       .valueName = "P",
       .takes = "a per cent above 0 and below 100",
       .rule = optionRule("a per cent above 0 and below 100",
                          [](auto text) { return readBlocking(text).has_value(); }),
       .commands = kRun,
       .needs = {"--capacity"},
       .example = {"--capacity", "--erlangs", "10", "--blocking", "0.1"}},
      {.name = "--packets",
       .valueName = "FILE.csv",
       .takes = "a file name",
       .rule = optionRule("a file name", notEmpty),
       .commands = kRun | kRate,
       .help = {{G::kOptions, "--packets FILE.csv",
                 "one CSV row for each packet of every run: its delay\n"
                 "parts, mouth-to-ear and network delay, running R and\n"
                 "the stage that lost it"}},
       .synopsis = "[--packets FILE.csv]",
       .example = {"--packets", "packets.csv"},
       .completion = C::kFile},
      {.name = "--pcap",
       .valueName = "FILE.pcap",
       .takes = "a file name",
       .rule = optionRule("a file name", notEmpty),
       .commands = kRun,
       .help = {{G::kOptions, "--pcap FILE.pcap",
                 "every run's packets as the far end's network interface\n"
                 "sees them: one RTP stream a run (see Captures below)"}},
       .synopsis = "[--pcap FILE.pcap]",
       .example = {"--pcap", "out.pcap"},
       .completion = C::kFile},
      {.name = "--rate",
       .valueName = "FILE",
       .takes = "a file name",
       .rule = optionRule("a file name", notEmpty),
       .commands = kRate | kCaptureSweep,
       .leads = kRate | kCaptureSweep,
       .help = {{G::kOptions, "--rate FILE",
                 "rate the RTP streams of a packet capture instead of\n"
                 "running the simulation (see Captures below)"}},
       .synopsis = "--rate FILE",
       .example = {"--rate", "call.pcap"},
       .completion = C::kFile},
      {.name = "--rtp-port",
       .valueName = "N",
       .takes = "a UDP port from 1 to 65535",
       .rule = optionRule("a UDP port from 1 to 65535",
                          [](auto text) { return readRtpPort(text).has_value(); }),
       .commands = kRate | kCaptureSweep,
       .needs = {"--rate"},
       .help = {{G::kOptions, "--rtp-port N",
                 "with --rate: only UDP to or from port N, all of it RTP"}},
       .synopsis = "[--rtp-port N]",
       .example = {"--rtp-port", "5004"}},
      {.name = "--payload-type",
       .valueName = "PT=ENCODING/CLOCK",
       .count = V::kEachTime,
       .takes = "PT=ENCODING/CLOCK, as 96=opus/48000",
       .rule = optionRule("PT=ENCODING/CLOCK, as 96=opus/48000",
                          [](auto text) {
                            // parsePayloadTypeOption runs only for its possible throw: its result
                            // is dropped, and returning normally means the text is accepted.
                            try {
                              parsePayloadTypeOption(std::string(text));
                              return true;
                            } catch (const std::invalid_argument&) {
                              // Only std::invalid_argument becomes a refusal; any other exception
                              // propagates out of the lambda.
                              return false;
                            }
                          }),
       .commands = kRate | kCaptureSweep,
       .needs = {"--rate"},
       .help = {{G::kOptions, "--payload-type PT=ENCODING/CLOCK",
                 "with --rate: what payload type PT carries where no SDP\n"
                 "in the capture and no static type says (repeatable;\n"
                 "as 96=opus/48000)"}},
       .synopsis = "[--payload-type PT=ENCODING/CLOCK]...",
       .example = {"--payload-type", "96=opus/48000"}},
      {.name = "--base-delay",
       .valueName = "MS",
       .takes = "a delay in ms from 0 to 1000000000",
       .rule = optionRule("a delay in ms from 0 to 1000000000",
                          [](auto text) { return readBaseDelay(text).has_value(); }),
       .commands = kRate | kCaptureSweep,
       .needs = {"--rate"},
       .help = {{G::kOptions, "--base-delay MS",
                 "with --rate: the one-way delay of the fastest packet\n"
                 "(default 0), which makes the capture's delays absolute"}},
       .synopsis = "[--base-delay MS]",
       .example = {"--base-delay", "40"}},
      {.name = "--help",
       .shortName = "-h",
       .count = V::kFlag,
       .commands = kAnyCommand,
       .help = {{G::kOptions, "-h, --help", "this text"}},
       .synopsis = "[--help]",
       .example = {"--help"},
       .informational = true},
      {.name = "--version",
       .count = V::kFlag,
       .commands = kAnyCommand,
       .help = {{G::kOptions, "--version", "the program's name and version"}},
       .synopsis = "[--version]",
       .example = {"--version"},
       .informational = true},
      {.name = "--jobs",
       .valueName = "N",
       .takes = "a whole number of 1 or more",
       .commands = kStudy | kCaptureSweep,
       .help = {{G::kStudies, "--jobs N", "points run at once (default: every core)"}},
       .synopsis = "[--jobs N]",
       .example = {"--jobs", "1"}},
      {.name = "--shard",
       .valueName = "K/N",
       .takes = "K/N with N at least 1 and K from 0 to N-1",
       .commands = kStudy,
       .help = {{G::kStudies, "--shard K/N", "only the points whose index is K modulo N"}},
       .synopsis = "[--shard K/N]",
       .example = {"--shard", "0/2"}},
      {.name = "--format",
       .valueName = "tsv|csv|jsonl|table",
       .takes = "tsv, csv, jsonl or table",
       .commands = kStudy | kCaptureSweep,
       .help = {{G::kStudies, "--format tsv|csv|jsonl|table, --no-header",
                 "one row per point: point, the swept settings, runs,\n"
                 "stopped, then FIGURE_mean, FIGURE_sd, FIGURE_ci95_low,\n"
                 "FIGURE_ci95_high for each figure (see Figures above);\n"
                 "table: the same aligned for people, each figure at its\n"
                 "own decimals (tsv, csv and jsonl keep every digit; a\n"
                 "comparison's default table keeps three decimals)\n"
                 "--find with --format: its tested points as such rows\n"
                 "plus meets (yes, no, or empty), then the crossing and\n"
                 "bracket: after a blank line (tsv, table), on standard\n"
                 "error (csv), or as a last object (jsonl): {\"search\":\n"
                 "\"crossing\"|\"holds_at_low\"|\"never_holds\"|\"stopped\",\n"
                 "\"condition\", \"setting\", \"crossing\", \"last_failing\",\n"
                 "\"bracket_low\", \"bracket_high\", \"straddle_low\",\n"
                 "\"straddle_high\"}"}},
       .synopsis = "[--format tsv|csv|jsonl|table]",
       .example = {"--format", "csv"},
       .completion = C::kWords,
       .words = {"tsv", "csv", "jsonl", "table"}},
      {.name = "--no-header",
       .count = V::kFlag,
       .commands = kStudy | kCaptureSweep,
       .synopsis = "[--no-header]",
       .example = {"--no-header"}},
      {.name = "--figures",
       .valueName = "LIST",
       .takes = "figure keys separated by commas",
       .rule = figureListRule(),
       .commands = kRun | kStudy | kRate | kCaptureSweep,
       .help = {{G::kStudies, "--figures FIGURE[,FIGURE...]",
                 "only these figures' columns, in this order, in a\n"
                 "study's rows and in --summary"}},
       .synopsis = "[--figures LIST]",
       .example = {"--figures", "MOSCQvalue,JitterLevel"},
       .completion = C::kFigureList},
      {.name = "--best",
       .valueName = "FIGURE",
       .takes = "a figure's key",
       .rule = figureKeyRule(),
       .commands = kStudy | kCaptureSweep,
       .needs = {"--sweep"},
       .excludes = {"--compare", "--find", "--shard"},
       .help = {{G::kStudies, "--best FIGURE",
                 "after a sweep's rows, the point with the best mean by\n"
                 "the figure's direction, and each other point against\n"
                 "it by a paired t-test at 95 % on the same runs (or why\n"
                 "no test can be made: fewer than 2 pairs, or the same\n"
                 "difference in every run); after a blank line (tsv,\n"
                 "table), on standard error (csv), or as a last object\n"
                 "(jsonl): {\"best\", \"better\", \"point\", \"values\", \"mean\",\n"
                 "\"not_worse\": [points], \"against_best\": [{\"point\",\n"
                 "\"verdict\", \"pairs\", \"mean_difference\", \"ci95_low\",\n"
                 "\"ci95_high\"}]}"}},
       .synopsis = "[--best FIGURE]",
       .example = {"--best", "MOSCQvalue"},
       .completion = C::kFigure},
      {.name = "--log-dir",
       .valueName = "DIR",
       .takes = "an existing directory",
       .commands = kStudy,
       .help = {{G::kStudies, "--log-dir DIR",
                 "each run's log as DIR/point-PPPP-run-RR.dat (default:\n"
                 "no log in a study)"}},
       .synopsis = "[--log-dir DIR]",
       .example = {"--log-dir", "."},
       .completion = C::kDirectory},
      {.name = "--plot",
       .valueName = "FILE",
       .count = V::kEachTime,
       .takes = "a file name ending in .svg or .png",
       .commands = kStudy | kCaptureSweep,
       .help = {{G::kStudies, "--plot FILE.svg|FILE.png, --plot-figure NAME (default MOSCQvalue)",
                 "the figure against the first swept setting, a series\n"
                 "per value of the second, 95 % intervals as error bars,\n"
                 "lines at MOS 4.0 and 3.6, 150 and 400 ms for a delay\n"
                 "(or at --until's threshold); with --find, the tested\n"
                 "points, the crossing and its bracket. Repeatable: one\n"
                 "study, each file drawn from it"}},
       .synopsis = "[--plot FILE]...",
       .example = {"--plot", "study.svg"},
       .completion = C::kFile},
      {.name = "--plot-figure",
       .valueName = "NAME",
       .takes = "a figure's field name",
       .commands = kStudy | kCaptureSweep,
       .needs = {"--plot"},
       .synopsis = "[--plot-figure NAME]",
       .example = {"--plot", "jitter.svg", "--plot-figure", "JitterLevel"},
       .completion = C::kFigure},
      {.name = "--plot-title",
       .valueName = "TEXT",
       .takes = "a title of 1 to 200 characters without control characters",
       .commands = kStudy | kCaptureSweep,
       .needs = {"--plot"},
       .help = {{G::kStudies, "--plot-title TEXT",
                 "the figure's title instead of the one made for it (at most 200\n"
                 "characters, no control characters)"}},
       .synopsis = "[--plot-title TEXT]",
       .example = {"--plot", "titled.svg", "--plot-title", "Codecs on this path"}},
      {.name = "--plot-size",
       .valueName = "WxH",
       .takes = "WIDTHxHEIGHT in pixels",
       .commands = kStudy | kCaptureSweep,
       .needs = {"--plot"},
       .help = {{G::kStudies, "--plot-size WxH",
                 "the figure's size in pixels (default 1500x1000)"}},
       .synopsis = "[--plot-size WxH]",
       .example = {"--plot", "small.svg", "--plot-size", "800x600"}},
      {.name = "--precision",
       .valueName = "FIGURE=HALFWIDTH",
       .takes = "FIGURE=HALFWIDTH",
       .rule = precisionRule(),
       .commands = kStudy,
       .help = {{G::kStudies, "--precision FIGURE=HALFWIDTH, --max-runs N",
                 "add runs to each point, one at a time on its own\n"
                 "sequence, until the 95 % interval of FIGURE's mean is\n"
                 "at most HALFWIDTH (in its unit) either side, or N runs\n"
                 "(default 1000) have run; --runs (at least 2) is then\n"
                 "the runs to start from, and the runs column says how\n"
                 "many it took; a sweep's reached column says whether the\n"
                 "target was met, and a point that stopped short is named\n"
                 "on standard error"}},
       .synopsis = "[--precision FIGURE=HALFWIDTH [--max-runs N]]",
       .example = {"--precision", "MOSCQvalue=0.05", "--max-runs", "40"}},
      {.name = "--max-runs",
       .valueName = "N",
       .takes = "a whole number from 2 to 1000000",
       .rule = optionRule("a whole number from 2 to 1000000",
                          [](auto text) { return readMaxRuns(text).has_value(); }),
       .commands = kStudy,
       .needs = {"--precision"},
       .example = {"--precision", "MOSCQvalue=0.05", "--max-runs", "40"}},
      {.name = "--manifest",
       .valueName = "FILE.json",
       .takes = "a file that can be written",
       .rule = optionRule("a file that can be written",
                          [](auto file) { return writablePlace(std::string(file)); }),
       .commands = kStudy | kCaptureSweep,
       .help = {{G::kStudies, "--manifest FILE.json",
                 "what made the study, as one JSON object: version,\n"
                 "commandLine, study, settings (every base setting),\n"
                 "seed, runs, precision, axes, shard, figures, format;\n"
                 "--format jsonl output starts with the same as\n"
                 "{\"manifest\": {...}}"}},
       .synopsis = "[--manifest FILE.json]",
       .example = {"--manifest", "study.json"},
       .completion = C::kFile},
      {.name = "--merge",
       .valueName = "FILE",
       .count = V::kManyAfter,
       .takes = "the file names of a study's shards",
       .commands = kMerge,
       .leads = kMerge,
       .help = {{G::kStudies, "--merge FILE...",
                 "join the outputs of a sweep's --shard K/N runs, each\n"
                 "with its manifest (a JSON lines first record, or for\n"
                 "tsv and csv the --manifest file named as the output\n"
                 "with .json for its extension), into the unsharded\n"
                 "output; refused (status 1) for shards of different\n"
                 "studies, a shard missing or twice, or rows missing"}},
       .synopsis = "--merge FILE...",
       .example = {"--merge", "shard-0.jsonl", "shard-1.jsonl"},
       .completion = C::kFile},
      {.name = "--duration",
       .valueName = "SECONDS",
       .takes = "a number of seconds above 0",
       .commands = kRun | kStudy,
       .help = {{G::kCallLength, "--duration SECONDS",
                 "the call's length instead of --plot-width"}},
       .synopsis = "[--duration SECONDS]",
       .example = {"--duration", "10"}},
      {.name = "--log",
       .valueName = "FILE|none",
       .takes = "a file name or none",
       .commands = kRun,
       .help = {{G::kCallLength, "--log FILE|none",
                 "where a plain run's packet log goes (default\n"
                 "logfile.dat)"}},
       .synopsis = "[--log FILE|none]",
       .example = {"--log", "run.dat"},
       .completion = C::kFile},
  };
  // optionTable keeps this result in a static, so the list is built only once.
  return table;
}

// Column at which every help text line starts. A form that reaches 23 characters with its
// two-space margin gets a line of its own.
constexpr std::size_t kHelpColumn = 23;
// Synopsis lines are wrapped to at most 79 characters, unless a single item after the indent is
// wider than that by itself.
constexpr std::size_t kLineWidth = 79;

}  // namespace

// A function-local static: built on the first call, with initialisation made thread-safe by the
// language, and kept for the program's life. References to it and pointers returned by findOption
// therefore stay valid until the program ends.
const std::vector<OptionInfo>& optionTable() {
  static const std::vector<OptionInfo> table = makeOptionTable();
  return table;
}

// Linear search that matches either the long name or, where one is set, the short name:
// findOption("-h") returns --help's entry. The emptiness check stops an empty name from matching
// an option that has no short name. nullptr means no entry has that name.
const OptionInfo* findOption(std::string_view name) {
  for (const OptionInfo& option : optionTable()) {
    if (option.name == name || (!option.shortName.empty() && option.shortName == name))
      return &option;
  }
  return nullptr;
}

// Linear search of kCommandTable. A command missing from it is treated as a programming error and
// reported as std::logic_error, not as a usage message.
const CommandInfo& commandInfo(Command command) {
  for (const CommandInfo& info : kCommandTable) {
    if (info.command == command) return info;
  }
  // Reached only if kCommandTable lacks the requested command.
  throw std::logic_error("a command missing from the command table");
}

// Writes only the entries of the requested group, in table order. Each entry's form sits in the
// left column after a two-space margin. Its text, split at '\n', fills the right column from
// kHelpColumn onwards, with one output line for each text line.
std::string optionHelpBlock(OptionGroup group) {
  std::string text;
  const std::string indent(kHelpColumn, ' ');
  for (const OptionInfo& option : optionTable()) {
    for (const HelpEntry& entry : option.help) {
      if (entry.group != group) continue;
      // Two spaces of margin, then the form, for example "-h, --help" for the help option.
      std::string line = "  " + entry.form;
      // Example: "  --runs N" is 10 characters, so it is padded to 23 and the text follows on the
      // same line. "  --compare NAME=A,B[,C...]" is 27 characters, so it ends its own line and the
      // text starts on the next line, under the column.
      if (line.size() + 1 > kHelpColumn) {
        text += line + '\n';
        line = indent;
      } else {
        // Padding to exactly kHelpColumn makes the first text line start at the same column as the
        // indented lines after it.
        line.resize(kHelpColumn, ' ');
      }
      std::size_t at = 0;
      // The loop runs while at ≤ size, so an empty text still yields one line (the form alone),
      // and a text ending in '\n' yields a final line of bare indent. find returns npos when no
      // newline remains, and min turns that into the text's end.
      while (at <= entry.text.size()) {
        const std::size_t end = std::min(entry.text.find('\n', at), entry.text.size());
        // Each piece goes after the current left column (the form or the indent) and ends with its
        // own newline.
        text += line + entry.text.substr(at, end - at) + '\n';
        // After the first text line the form has been written, so later lines get only the
        // 23-space indent.
        line = indent;
        at = end + 1;
      }
    }
  }
  return text;
}

// Writes one usage line, wrapped as needed, for each entry of kCommandTable in that table's order.
// firstIndent starts only the first command's line; later commands get the same width in spaces,
// so all the program names line up.
std::string synopsisText(std::string_view program, std::string_view firstIndent) {
  std::string text;
  bool firstCommand = true;
  for (const CommandInfo& command : kCommandTable) {
    // Both lists keep table order; leads are written first and rest after them.
    std::vector<std::string> leads;
    std::vector<std::string> rest;
    for (const OptionInfo& option : optionTable()) {
      // Options with no synopsis piece, and informational ones such as --help, --version and
      // --list-settings, are left out of every line.
      if (option.synopsis.empty() || option.informational) continue;
      // An option that leads this command goes only to leads and never also to rest, so --sweep
      // opens a study's line and is not repeated among its other options.
      if (appliesTo(option.leads, command.command)) {
        leads.push_back(option.synopsis);
      } else if (appliesTo(option.commands, command.command)) {
        rest.push_back(option.synopsis);
      }
    }
    // A study is led by one of its kinds; a capture's sweep needs both.
    std::vector<std::string> items;
    // The leads are joined into one alternative item, in table order: "(--sweep NAME=VALUES... |
    // --compare NAME=A,B... | --find NAME=LO:HI --until COND)". As a single item it is never split
    // across lines.
    if (command.command == Command::kStudy) {
      std::string alternatives;
      // With leads a and b this builds "(" + a, then " | " + b; the ")" added below closes it as
      // "(a | b)".
      for (const std::string& lead : leads)
        alternatives += (alternatives.empty() ? "(" : " | ") + lead;
      items.push_back(alternatives + ")");
    } else {
      // kRun has no leading option in the table, so its line starts straight with its other
      // options.
      items = leads;
    }
    items.insert(items.end(), rest.begin(), rest.end());
    // The line has no trailing space; each item brings its own leading space.
    std::string line =
        (firstCommand ? std::string(firstIndent) : std::string(firstIndent.size(), ' ')) +
        std::string(program);
    // Continuation lines are indented past the indent, the program name and one space, so wrapped
    // items start under the first item. Example: firstIndent "usage: " (7) and program "prog" (4)
    // give 12 spaces.
    const std::string continuation(firstIndent.size() + program.size() + 1, ' ');
    for (const std::string& item : items) {
      // The first test keeps at least one item on each line: right after the program name or a
      // wrap, the item is appended even if it overflows. Otherwise an item that would push past
      // kLineWidth starts a new line; for example, a 60-character line and a 25-character item
      // make 86 > 79, so it wraps.
      if (line.size() > continuation.size() && line.size() + 1 + item.size() > kLineWidth) {
        text += line + '\n';
        // The wrapped item is placed after the continuation indent even if it alone exceeds
        // kLineWidth.
        line = continuation + item;
      } else {
        line += ' ' + item;
      }
    }
    // The last, partly filled line is always written, so a command with no items still gets a line
    // holding just the program name.
    text += line + '\n';
    firstCommand = false;
  }
  return text;
}

}  // namespace linkwright
