/*
 * Turns the command line's study options into one StudyOptions, checking each and throwing
 * UsageError that names the option and the text it refused. takeStudy first decides whether there
 * is a study at all, then fills the struct in a fixed order: the shape (kind, axes, search range,
 * --until), tolerance, jobs, shard, layout, extras, and last the plot options, which read the
 * kind, axes and condition already set. takeDuration, takeLog and takeFigures are read on their
 * own, study or not. Errors from the study parsers (StudyInputError) reach the caller as
 * UsageError.
 */
#include "study_options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <thread>

#include "base/message_text.h"
#include "option_texts.h"
#include "option_values.h"
#include "run/figure_catalogue.h"
#include "study/study_input_error.h"
#include "usage_error.h"

namespace linkwright {

namespace {

// The one message form for a rejected value: the option, what it takes, then the text as given,
// quoted for the message.
[[noreturn]] void refuse(const std::string& option, const std::string& text,
                         const std::string& what) {
  throw UsageError(option + " takes " + what + ", not " + quotedForMessage(text));
}

// A title fits a figure on a line or two, and every byte of it may go into
// an SVG: control characters are not XML.
constexpr std::size_t kLongestPlotTitle = 200;
constexpr char kPlotTitleRule[] = "a title of 1 to 200 characters without control characters";

// Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are not counted, so 200
// two-byte letters pass at 400 bytes. A control byte or DEL anywhere fails, and an empty title
// counts 0 and fails.
bool isPlotTitle(std::string_view title) {
  std::size_t characters = 0;
  for (const char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    if ((byte & 0xC0) != 0x80) ++characters;  // a UTF-8 sequence's first byte
  }
  return characters >= 1 && characters <= kLongestPlotTitle;
}

// A plain, case-sensitive suffix test, so takePlot refuses "plot.SVG".
bool endsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Smaller leaves no room for the plot beside its texts; larger is no longer
// a figure but a poster, and its image would take gigabytes.
constexpr std::uint64_t kMinimumPlotPixels = 200;
constexpr std::uint64_t kMaximumPlotPixels = 10000;

// The --plot options, once the study they draw is known.
void takePlot(const OptionTexts& texts, StudyOptions& study);

}  // namespace

// Only parses the seconds; applyDuration turns them into a plot width once the zoom is known.
std::optional<double> takeDuration(const OptionTexts& texts) {
  if (!texts.given("--duration")) return std::nullopt;
  const auto seconds = positiveNumber(texts.text("--duration"));
  if (!seconds) refuse("--duration", texts.text("--duration"), "a number of seconds above 0");
  return seconds;
}

// Not given means the default "logfile.dat"; "none" turns the log off by returning no name, and an
// empty text is refused rather than taken as a file name.
std::optional<std::string> takeLog(const OptionTexts& texts) {
  if (!texts.given("--log")) return "logfile.dat";
  if (texts.text("--log").empty()) refuse("--log", texts.text("--log"), "a file name or none");
  if (texts.text("--log") == "none") return std::nullopt;
  return texts.text("--log");
}

// figureList reports through its error string instead of throwing; any text there becomes a
// UsageError under the option's name.
std::vector<std::size_t> takeFigures(const OptionTexts& texts) {
  if (!texts.given("--figures")) return {};
  std::string error;
  std::vector<std::size_t> figures = figureList(texts.text("--figures"), error);
  if (!error.empty()) throw UsageError("--figures: " + error);
  return figures;
}

namespace {

// A study option without a study is a mistake, not something to ignore.
void refuseStudyOptionsAlone(const OptionTexts& texts) {
  // Reached only when none of --sweep, --compare or --find is given; the first of these options
  // given, in this list's order, is the one named.
  for (const char* name : {"--until", "--tolerance", "--jobs", "--shard", "--format", "--log-dir",
                           "--plot", "--plot-figure", "--manifest", "--precision", "--no-header"}) {
    if (texts.given(name))
      throw UsageError(std::string(name) + " needs a study: --sweep, --compare or --find");
  }
}

// Each --sweep, in order: the grid's axes.
void takeSweeps(const OptionTexts& texts, StudyOptions& study) {
  // The axes keep the command line's order, which is the order of the grid's axes.
  for (const std::string& text : texts.all("--sweep")) {
    StudyAxis axis = parseStudyAxis("--sweep", text);
    // A second axis on one setting, or on an MTU box's partner, would
    // overwrite the first in every point and mislabel the rows.
    for (const StudyAxis& earlier : study.axes) {
      // Settings are compared as registry entries (pointers), so one setting under any spelling is
      // caught.
      if (earlier.setting == axis.setting) {
        throw UsageError("--sweep " + std::string(axis.setting->name) +
                         " is given twice: give its values in one --sweep");
      }
      if (earlier.setting->name == axis.setting->partner) {
        throw UsageError("--sweep " + std::string(earlier.setting->name) + " and --sweep " +
                         std::string(axis.setting->name) +
                         " are one MTU pair, each box the other's opposite: sweep one");
      }
    }
    study.axes.push_back(std::move(axis));
  }
  // Called for its check alone, naming --sweep; the count is not kept.
  gridPointCount(study.axes, "--sweep");
}

// --compare: the last axis, after the swept ones.
void takeCompare(const OptionTexts& texts, StudyOptions& study) {
  // One --compare holds every compared value, so a second one is refused rather than joined.
  if (texts.all("--compare").size() > 1)
    throw UsageError("--compare is given once, with every value");
  StudyAxis axis = parseStudyAxis("--compare", texts.all("--compare").front());
  // One value has nothing to be compared with.
  if (axis.values.size() < 2) {
    refuse("--compare", texts.all("--compare").front(), "NAME=A,B[,C...]: two values or more");
  }
  for (const StudyAxis& swept : study.axes) {
    if (swept.setting == axis.setting || swept.setting->name == axis.setting->partner) {
      throw UsageError("--compare " + std::string(axis.setting->name) + " and --sweep " +
                       std::string(swept.setting->name) +
                       " set the same setting: compare across a sweep of another");
    }
  }
  // The compared values vary fastest, so each sweep point's sides are
  // neighbours.
  study.axes.push_back(std::move(axis));
  // Checked again with the compared values in: a 10-value sweep compared over 3 values gives 30
  // points.
  gridPointCount(study.axes, "--sweep");
}

// The study's kind and what it varies: --sweep, --compare or --find, and
// --until.
void takeStudyShape(const OptionTexts& texts, StudyOptions& study) {
  const bool sweep = texts.given("--sweep");
  const bool compare = texts.given("--compare");
  const bool find = texts.given("--find");
  try {
    if (sweep) {
      // With both given the kind is already kCompare here; the compare branch below sets it again
      // and adds the last axis.
      study.kind = compare ? StudyKind::kCompare : StudyKind::kSweep;
      takeSweeps(texts, study);
    }
    if (compare) {
      study.kind = StudyKind::kCompare;
      takeCompare(texts, study);
    } else if (!sweep) {
      study.kind = StudyKind::kFind;
      study.range = parseSearchRange("--find", texts.text("--find"));
      if (!texts.given("--until")) throw UsageError("--find needs --until FIGURE<X (or >, <=, >=)");
    }
    if (texts.given("--until")) {
      // Outside --find the condition is only drawn, so it needs a plot to appear in.
      if (!find && !texts.given("--plot")) {
        throw UsageError("--until goes with --find, or with --plot as its reference line");
      }
      study.until = parseFigureCondition("--until", texts.text("--until"));
    }
  } catch (const StudyInputError& error) {
    throw UsageError(error.what());
  }
}

void takeJobs(const OptionTexts& texts, StudyOptions& study) {
  if (!texts.given("--jobs")) return;
  const auto jobs = wholeNumber(texts.text("--jobs"));
  if (!jobs || *jobs < 1) refuse("--jobs", texts.text("--jobs"), "a whole number of 1 or more");
  // hardware_concurrency may return 0 when unknown; the floor of 1 then caps --jobs at 4.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // With 8 hardware threads, 32 jobs pass and 33 are refused.
  if (*jobs > std::uint64_t{4} * threads) {
    // Points beyond the cores only wait their turn, and each holds its
    // runs' memory meanwhile.
    throw UsageError("--jobs " + texts.text("--jobs") + " is more than four times the " +
                     std::to_string(threads) + " hardware threads here (at most " +
                     std::to_string(4 * threads) + "): the extra jobs would only wait for a core");
  }
  study.jobs = static_cast<unsigned>(*jobs);
}

void takeShard(const OptionTexts& texts, StudyOptions& study) {
  if (!texts.given("--shard")) return;
  // Shards split the grid's points; a comparison keeps each point's sides together, so it cannot
  // be split.
  if (!texts.given("--sweep") || texts.given("--compare"))
    throw UsageError("--shard goes with --sweep alone");
  const std::size_t slash = texts.text("--shard").find('/');
  const auto index = wholeNumber(std::string_view(texts.text("--shard")).substr(0, slash));
  const auto count = slash == std::string::npos
                         ? std::nullopt
                         : wholeNumber(std::string_view(texts.text("--shard")).substr(slash + 1));
  // "2/5" gives index 2 of 5; "5/5" fails because K must be below N, and a text without '/' has no
  // count and fails.
  if (!index || !count || *count < 1 || *index >= *count) {
    refuse("--shard", texts.text("--shard"), "K/N with N at least 1 and K from 0 to N-1");
  }
  study.shardIndex = static_cast<std::size_t>(*index);
  study.shardCount = static_cast<std::size_t>(*count);
}

// --format and --no-header: how the rows are written.
void takeLayout(const OptionTexts& texts, StudyOptions& study) {
  if (texts.given("--format")) {
    study.formatGiven = true;
    if (texts.text("--format") == "tsv") {
      study.format = StudyFormat::kTsv;
    } else if (texts.text("--format") == "csv") {
      study.format = StudyFormat::kCsv;
    } else if (texts.text("--format") == "jsonl") {
      study.format = StudyFormat::kJsonl;
    } else if (texts.text("--format") == "table") {
      study.format = StudyFormat::kTable;
    } else {
      refuse("--format", texts.text("--format"), "tsv, csv, jsonl or table");
    }
    study.formatName = texts.text("--format");
  }
  // With --find, --no-header is taken only when --format is also given.
  if (texts.given("--no-header") && texts.given("--find") && !study.formatGiven) {
    throw UsageError(
        "--no-header goes with --sweep and --compare --format csv: --find prints a "
        "report, not a table");
  }
  // The format defaults to tsv, so --compare --no-header without --format csv is refused.
  if (texts.given("--no-header") && texts.given("--compare") && study.format != StudyFormat::kCsv) {
    throw UsageError(
        "--no-header goes with --compare --format csv: the other layouts of a "
        "comparison are reports, not tables");
  }
  study.header = !texts.given("--no-header");
}

// --best, --manifest, --precision with --max-runs, and --log-dir.
void takeStudyExtras(const OptionTexts& texts, StudyOptions& study) {
  if (texts.given("--best")) study.best = findFigure(texts.text("--best"));
  if (texts.given("--manifest")) study.manifestFile = texts.text("--manifest");
  if (texts.given("--precision")) {
    study.precision = parsePrecisionTarget(texts.text("--precision"));
    // --max-runs is read here only with --precision, and sets that target's limit.
    if (texts.given("--max-runs"))
      study.precision->maxRuns = static_cast<std::int64_t>(*wholeNumber(texts.text("--max-runs")));
  }
  if (texts.given("--log-dir")) {
    // The directory must exist now; nothing here creates it.
    if (texts.text("--log-dir").empty() ||
        !std::filesystem::is_directory(texts.text("--log-dir"))) {
      refuse("--log-dir", texts.text("--log-dir"), "an existing directory");
    }
    study.logDirectory = texts.text("--log-dir");
  }
}

}  // namespace

std::optional<StudyOptions> takeStudy(const OptionTexts& texts) {
  const bool sweep = texts.given("--sweep");
  const bool compare = texts.given("--compare");
  const bool find = texts.given("--find");
  // A search varies one setting itself, so it cannot sit inside a grid.
  if (find && (sweep || compare)) {
    throw UsageError("--find searches one setting alone: give it without --sweep or --compare");
  }
  if (!sweep && !compare && !find) {
    refuseStudyOptionsAlone(texts);
    return std::nullopt;
  }
  StudyOptions study;
  // The shape must come first: takePlot reads the kind, the axes and the --until condition it
  // sets.
  takeStudyShape(texts, study);
  if (texts.given("--tolerance")) study.tolerance = positiveNumber(texts.text("--tolerance"));
  takeJobs(texts, study);
  takeShard(texts, study);
  takeLayout(texts, study);
  takeStudyExtras(texts, study);
  // Taken last, once the kind, axes and condition are known.
  if (texts.given("--plot")) takePlot(texts, study);
  return study;
}

namespace {

void takePlot(const OptionTexts& texts, StudyOptions& study) {
  if (study.kind == StudyKind::kCompare)
    throw UsageError("--plot draws a --sweep or a --find, not a --compare");
  // Two axes are the most a plot draws, its x axis and one line per value of the second.
  if (study.axes.size() > 2) {
    throw UsageError("--plot draws one or two swept settings, not " +
                     std::to_string(study.axes.size()));
  }
  // Every file is checked before any is kept, so one bad name refuses the whole --plot.
  for (const std::string& file : texts.all("--plot")) {
    if (!endsWith(file, ".svg") && !endsWith(file, ".png")) {
      refuse("--plot", file, "a file name ending in .svg or .png");
    }
    if (!writablePlace(file)) refuse("--plot", file, "a file that can be written");
  }
  study.plotFiles = texts.all("--plot");
  if (study.kind == StudyKind::kFind) {
    if (texts.given("--plot-figure")) {
      throw UsageError("--plot-figure goes with --sweep: --find draws its --until figure");
    }
    // Always set here: takeStudyShape refuses --find without --until.
    study.plotFigure = study.until->figure;
  } else {
    // A sweep draws this figure unless --plot-figure names another.
    study.plotFigure = findFigure("MOSCQvalue");
    if (texts.given("--plot-figure")) {
      study.plotFigure = findFigure(texts.text("--plot-figure"));
      // A null entry means the name matched no figure.
      if (study.plotFigure == nullptr)
        refuse("--plot-figure", texts.text("--plot-figure"), "a figure's field name");
    }
  }
  if (texts.given("--plot-title")) {
    const std::string& title = texts.text("--plot-title");
    if (!isPlotTitle(title)) refuse("--plot-title", title, kPlotTitleRule);
    study.plotTitle = title;
  }
  if (texts.given("--plot-size")) {
    const std::size_t x = texts.text("--plot-size").find('x');
    const std::string_view text(texts.text("--plot-size"));
    // "1500x1000" gives 1500 by 1000; a missing 'x' makes the height 0 and an unreadable side
    // becomes 0, both failing the range check below.
    const std::uint64_t width = wholeNumber(text.substr(0, x)).value_or(0);
    const std::uint64_t height =
        x == std::string::npos ? 0 : wholeNumber(text.substr(x + 1)).value_or(0);
    const auto fits = [](std::uint64_t pixels) {
      return pixels >= kMinimumPlotPixels && pixels <= kMaximumPlotPixels;
    };
    if (!fits(width) || !fits(height)) {
      refuse("--plot-size", texts.text("--plot-size"),
             "WIDTHxHEIGHT in pixels from " + std::to_string(kMinimumPlotPixels) + " to " +
                 std::to_string(kMaximumPlotPixels));
    }
    // Within 200 to 10000, so the narrowing to int keeps the value.
    study.plotWidthPixels = static_cast<int>(width);
    study.plotHeightPixels = static_cast<int>(height);
  }
}

}  // namespace

}  // namespace linkwright
