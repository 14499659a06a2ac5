#include "study_options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <thread>

#include "option_rule.h"
#include "run/figure_catalogue.h"
#include "study/study_input_error.h"
#include "base/message_text.h"
#include "usage_error.h"

namespace linkwright {

namespace {

std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<double> positiveNumber(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) ||
      !(value > 0)) {
    return std::nullopt;
  }
  return value;
}

[[noreturn]] void refuse(const std::string& option, const std::string& text,
                         const std::string& what) {
  throw UsageError(option + " takes " + what + ", not " + quotedForMessage(text));
}

// A file can be written there without first writing it: an existing file
// that is writable, or a new name in a writable directory.
bool writablePlace(const std::string& file) {
  if (access(file.c_str(), F_OK) == 0) return access(file.c_str(), W_OK) == 0;
  std::filesystem::path directory = std::filesystem::path(file).parent_path();
  if (directory.empty()) directory = ".";
  return access(directory.c_str(), W_OK) == 0 && std::filesystem::is_directory(directory);
}

bool endsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool given(const CLI::Option* option) {
  return option->count() > 0;
}

// The catalogue indices a --figures text names, or why it names none.
std::vector<std::size_t> figureList(const std::string& text, std::string& error) {
  std::vector<std::size_t> figures;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string key = text.substr(start, comma - start);
    const FigureInfo* figure = findFigure(key);
    if (key.empty()) {
      error = "figure keys separated by commas, not " + quotedForMessage(text);
      return {};
    }
    if (figure == nullptr) {
      error = "no figure is called " + quotedForMessage(key) + " (in " + quotedForMessage(text) +
              "); the nearest is " + std::string(nearestFigureKey(key));
      return {};
    }
    if (std::find(figures.begin(), figures.end(), figureIndex(*figure)) != figures.end()) {
      error = quotedForMessage(key) + " is named twice in " + quotedForMessage(text);
      return {};
    }
    figures.push_back(figureIndex(*figure));
    if (comma == text.size()) return figures;
    start = comma + 1;
  }
}

// Checks made while CLI11 parses; its message names the option before ours.
const CLI::Validator kFigureList(
    [](const std::string& text) {
      std::string error;
      figureList(text, error);
      return error;
    },
    "FIGURE[,FIGURE...]");

const CLI::Validator kFigureKey(
    [](const std::string& text) {
      if (findFigure(text) != nullptr) return std::string();
      return "no figure is called " + quotedForMessage(text) + "; the nearest is " +
             std::string(nearestFigureKey(text));
    },
    "FIGURE");

// Smaller leaves no room for the plot beside its texts; larger is no longer
// a figure but a poster, and its image would take gigabytes.
constexpr std::uint64_t kMinimumPlotPixels = 200;
constexpr std::uint64_t kMaximumPlotPixels = 10000;

}  // namespace

void StudyOptionTexts::addTo(CLI::App& app) {
  CLI::Option* sweep = app.add_option("--sweep", sweeps_)->allow_extra_args(false);
  CLI::Option* compare = app.add_option("--compare", compares_)->allow_extra_args(false);
  findOption_ = app.add_option("--find", find_);
  untilOption_ = app.add_option("--until", until_);
  toleranceOption_ =
      app.add_option("--tolerance", tolerance_)
          ->check(optionRule("a number above 0",
                             [](auto text) { return positiveNumber(text).has_value(); }))
          ->needs(findOption_);
  jobsOption_ = app.add_option("--jobs", jobs_);
  shardOption_ = app.add_option("--shard", shard_);
  formatOption_ = app.add_option("--format", format_);
  app.add_flag("--no-header", noHeader_);
  logDirectoryOption_ = app.add_option("--log-dir", logDirectory_);
  plotOption_ = app.add_option("--plot", plots_)->allow_extra_args(false);
  plotFigureOption_ = app.add_option("--plot-figure", plotFigure_)->needs(plotOption_);
  figuresOption_ = app.add_option("--figures", figures_)->check(kFigureList);
  // The best of a shard or of a comparison's sides would be the best of a part.
  bestOption_ = app.add_option("--best", best_)
                    ->check(kFigureKey)
                    ->needs(sweep)
                    ->excludes(compare)
                    ->excludes(findOption_)
                    ->excludes(shardOption_);
  plotTitleOption_ = app.add_option("--plot-title", plotTitle_)->needs(plotOption_);
  plotSizeOption_ = app.add_option("--plot-size", plotSize_)->needs(plotOption_);
  durationOption_ = app.add_option("--duration", duration_);
  logOption_ = app.add_option("--log", log_);
  manifestOption_ = app.add_option("--manifest", manifest_)
                        ->check(optionRule("a file that can be written", [](auto file) {
                          return writablePlace(std::string(file));
                        }));
  precisionOption_ = app.add_option("--precision", precision_)->check([](const std::string& text) {
    try {
      parsePrecisionTarget(text);
      return std::string();
    } catch (const StudyInputError& error) {
      return std::string(error.what());
    }
  });
  maxRunsOption_ = app.add_option("--max-runs", maxRuns_)
                       ->needs(precisionOption_)
                       ->check(optionRule("a whole number of 2 or more", [](auto text) {
                         const auto runs = wholeNumber(text);
                         return runs && *runs >= 2 && *runs <= std::uint64_t{INT64_MAX};
                       }));
  // Joining shards runs nothing: every other option would go unused.
  CLI::Option* merge = app.add_option("--merge", merge_);
  for (CLI::Option* option : app.get_options()) {
    if (option != merge) merge->excludes(option);
  }
}

std::optional<double> StudyOptionTexts::takeDuration() const {
  if (!given(durationOption_)) return std::nullopt;
  const auto seconds = positiveNumber(duration_);
  if (!seconds) refuse("--duration", duration_, "a number of seconds above 0");
  return seconds;
}

std::optional<std::string> StudyOptionTexts::takeLog() const {
  if (log_.empty()) refuse("--log", log_, "a file name or none");
  if (log_ == "none") return std::nullopt;
  return log_;
}

std::vector<std::size_t> StudyOptionTexts::takeFigures() const {
  if (!given(figuresOption_)) return {};
  std::string error;
  std::vector<std::size_t> figures = figureList(figures_, error);
  if (!error.empty()) throw UsageError("--figures: " + error);
  return figures;
}

std::optional<StudyOptions> StudyOptionTexts::takeStudy() const {
  const bool sweep = !sweeps_.empty();
  const bool compare = !compares_.empty();
  const bool find = given(findOption_);
  if (find && (sweep || compare)) {
    throw UsageError("--find searches one setting alone: give it without --sweep or --compare");
  }
  if (!sweep && !compare && !find) {
    for (const auto& [option, name] : {std::pair{untilOption_, "--until"},
                                       {toleranceOption_, "--tolerance"},
                                       {jobsOption_, "--jobs"},
                                       {shardOption_, "--shard"},
                                       {formatOption_, "--format"},
                                       {logDirectoryOption_, "--log-dir"},
                                       {plotOption_, "--plot"},
                                       {plotFigureOption_, "--plot-figure"},
                                       {manifestOption_, "--manifest"},
                                       {precisionOption_, "--precision"}}) {
      if (given(option))
        throw UsageError(std::string(name) + " needs a study: --sweep, --compare or --find");
    }
    if (noHeader_) throw UsageError("--no-header needs a study: --sweep, --compare or --find");
    return std::nullopt;
  }
  StudyOptions study;
  try {
    if (sweep) {
      study.kind = compare ? StudyKind::kCompare : StudyKind::kSweep;
      for (const std::string& text : sweeps_) {
        StudyAxis axis = parseStudyAxis("--sweep", text);
        // A second axis on one setting, or on an MTU box's partner, would
        // overwrite the first in every point and mislabel the rows.
        for (const StudyAxis& earlier : study.axes) {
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
      gridPointCount(study.axes, "--sweep");
    }
    if (compare) {
      study.kind = StudyKind::kCompare;
      if (compares_.size() > 1) throw UsageError("--compare is given once, with every value");
      StudyAxis axis = parseStudyAxis("--compare", compares_.front());
      if (axis.values.size() < 2) {
        refuse("--compare", compares_.front(), "NAME=A,B[,C...]: two values or more");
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
      gridPointCount(study.axes, "--sweep");
    } else if (!sweep) {
      study.kind = StudyKind::kFind;
      study.range = parseSearchRange("--find", find_);
      if (!given(untilOption_)) throw UsageError("--find needs --until FIGURE<X (or >, <=, >=)");
    }
    if (given(untilOption_)) {
      if (!find && !given(plotOption_)) {
        throw UsageError("--until goes with --find, or with --plot as its reference line");
      }
      study.until = parseFigureCondition("--until", until_);
    }
  } catch (const StudyInputError& error) {
    throw UsageError(error.what());
  }
  if (given(toleranceOption_)) study.tolerance = positiveNumber(tolerance_);
  if (given(jobsOption_)) {
    const auto jobs = wholeNumber(jobs_);
    if (!jobs || *jobs < 1) refuse("--jobs", jobs_, "a whole number of 1 or more");
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (*jobs > std::uint64_t{4} * threads) {
      // Points beyond the cores only wait their turn, and each holds its
      // runs' memory meanwhile.
      throw UsageError("--jobs " + jobs_ + " is more than four times the " +
                       std::to_string(threads) + " hardware threads here (at most " +
                       std::to_string(4 * threads) +
                       "): the extra jobs would only wait for a core");
    }
    study.jobs = static_cast<unsigned>(*jobs);
  }
  if (given(shardOption_)) {
    if (!sweep || compare) throw UsageError("--shard goes with --sweep alone");
    const std::size_t slash = shard_.find('/');
    const auto index = wholeNumber(std::string_view(shard_).substr(0, slash));
    const auto count = slash == std::string::npos
                           ? std::nullopt
                           : wholeNumber(std::string_view(shard_).substr(slash + 1));
    if (!index || !count || *count < 1 || *index >= *count) {
      refuse("--shard", shard_, "K/N with N at least 1 and K from 0 to N-1");
    }
    study.shardIndex = static_cast<std::size_t>(*index);
    study.shardCount = static_cast<std::size_t>(*count);
  }
  if (given(formatOption_)) {
    study.formatGiven = true;
    if (format_ == "tsv") {
      study.format = StudyFormat::kTsv;
    } else if (format_ == "csv") {
      study.format = StudyFormat::kCsv;
    } else if (format_ == "jsonl") {
      study.format = StudyFormat::kJsonl;
    } else if (format_ == "table") {
      study.format = StudyFormat::kTable;
    } else {
      refuse("--format", format_, "tsv, csv, jsonl or table");
    }
    study.formatName = format_;
  }
  if (noHeader_ && find && !study.formatGiven) {
    throw UsageError(
        "--no-header goes with --sweep and --compare --format csv: --find prints a "
        "report, not a table");
  }
  if (noHeader_ && compare && study.format != StudyFormat::kCsv) {
    throw UsageError(
        "--no-header goes with --compare --format csv: the other layouts of a "
        "comparison are reports, not tables");
  }
  study.header = !noHeader_;
  if (given(bestOption_)) study.best = findFigure(best_);
  if (given(manifestOption_)) study.manifestFile = manifest_;
  if (given(precisionOption_)) {
    study.precision = parsePrecisionTarget(precision_);
    if (given(maxRunsOption_))
      study.precision->maxRuns = static_cast<std::int64_t>(*wholeNumber(maxRuns_));
  }
  if (given(logDirectoryOption_)) {
    if (logDirectory_.empty() || !std::filesystem::is_directory(logDirectory_)) {
      refuse("--log-dir", logDirectory_, "an existing directory");
    }
    study.logDirectory = logDirectory_;
  }
  if (given(plotOption_)) takePlot(study);
  return study;
}

void StudyOptionTexts::takePlot(StudyOptions& study) const {
  if (study.kind == StudyKind::kCompare)
    throw UsageError("--plot draws a --sweep or a --find, not a --compare");
  if (study.axes.size() > 2) {
    throw UsageError("--plot draws one or two swept settings, not " +
                     std::to_string(study.axes.size()));
  }
  for (const std::string& file : plots_) {
    if (!endsWith(file, ".svg") && !endsWith(file, ".png")) {
      refuse("--plot", file, "a file name ending in .svg or .png");
    }
    if (!writablePlace(file)) refuse("--plot", file, "a file that can be written");
  }
  study.plotFiles = plots_;
  if (study.kind == StudyKind::kFind) {
    if (given(plotFigureOption_)) {
      throw UsageError("--plot-figure goes with --sweep: --find draws its --until figure");
    }
    study.plotFigure = study.until->figure;
  } else {
    study.plotFigure = findFigure("MOSCQvalue");
    if (given(plotFigureOption_)) {
      study.plotFigure = findFigure(plotFigure_);
      if (study.plotFigure == nullptr)
        refuse("--plot-figure", plotFigure_, "a figure's field name");
    }
  }
  if (given(plotTitleOption_)) {
    if (plotTitle_.empty()) refuse("--plot-title", plotTitle_, "a title");
    study.plotTitle = plotTitle_;
  }
  if (given(plotSizeOption_)) {
    const std::size_t x = plotSize_.find('x');
    const std::string_view text(plotSize_);
    const std::uint64_t width = wholeNumber(text.substr(0, x)).value_or(0);
    const std::uint64_t height =
        x == std::string::npos ? 0 : wholeNumber(text.substr(x + 1)).value_or(0);
    const auto fits = [](std::uint64_t pixels) {
      return pixels >= kMinimumPlotPixels && pixels <= kMaximumPlotPixels;
    };
    if (!fits(width) || !fits(height)) {
      refuse("--plot-size", plotSize_,
             "WIDTHxHEIGHT in pixels from " + std::to_string(kMinimumPlotPixels) + " to " +
                 std::to_string(kMaximumPlotPixels));
    }
    study.plotWidthPixels = static_cast<int>(width);
    study.plotHeightPixels = static_cast<int>(height);
  }
}

std::string studyHelpText() {
  return R"(
Studies: many points, each a batch of runs, on every core.
  --sweep NAME=VALUES    vary a setting (repeatable: a grid, the first varying
                       slowest). VALUES: A,B,C; * for every entry of a list;
                       FROM:TO:STEP for a number (TO included when a step
                       lands on it)
  --compare NAME=A,B[,C...]
                       paired differences of every figure against A, then
                       each side's mean and 95 % interval (value_mean,
                       value_ci95_low, value_ci95_high, against_mean, ...);
                       with --sweep, at every point of the sweep, each row
                       led by the swept settings' values
  --find NAME=LO:HI    bisection over a number setting for the first value
  --until FIGURE<X     at which the figure's mean meets the condition (<, <=,
                       >, >=); --tolerance STEP (default 1 % of the range)
  --runs N             runs per point (default 10 in a study)
  --jobs N             points run at once (default: every core)
  --shard K/N          only the points whose index is K modulo N
  --format tsv|csv|jsonl|table, --no-header
                       one row per point: point, the swept settings, runs,
                       stopped, then FIGURE_mean, FIGURE_sd, FIGURE_ci95_low,
                       FIGURE_ci95_high for each figure (see Figures above);
                       table: the same aligned for people, each figure at its
                       own decimals (tsv, csv and jsonl keep every digit; a
                       comparison's default table keeps three decimals)
                       --find with --format: its tested points as such rows
                       plus meets (yes, no, or empty), then the crossing and
                       bracket: after a blank line (tsv, table), on standard
                       error (csv), or as a last object (jsonl): {"search":
                       "crossing"|"holds_at_low"|"never_holds"|"stopped",
                       "condition", "setting", "crossing", "last_failing",
                       "bracket_low", "bracket_high", "straddle_low",
                       "straddle_high"}
  --figures FIGURE[,FIGURE...]
                       only these figures' columns, in this order, in a
                       study's rows and in --summary
  --best FIGURE        after a sweep's rows, the point with the best mean by
                       the figure's direction, and each other point against
                       it by a paired t-test at 95 % on the same runs (or why
                       no test can be made: fewer than 2 pairs, or the same
                       difference in every run); after a blank line (tsv,
                       table), on standard error (csv), or as a last object
                       (jsonl): {"best", "better", "point", "values", "mean",
                       "not_worse": [points], "against_best": [{"point",
                       "verdict", "pairs", "mean_difference", "ci95_low",
                       "ci95_high"}]}
  --log-dir DIR        each run's log as DIR/point-PPPP-run-RR.dat (default:
                       no log in a study)
  --plot FILE.svg|FILE.png, --plot-figure NAME (default MOSCQvalue)
                       the figure against the first swept setting, a series
                       per value of the second, 95 % intervals as error bars,
                       lines at MOS 4.0 and 3.6, 150 and 400 ms for a delay
                       (or at --until's threshold); with --find, the tested
                       points, the crossing and its bracket. Repeatable: one
                       study, each file drawn from it
  --plot-title TEXT    the figure's title instead of the one made for it
  --plot-size WxH      the figure's size in pixels (default 1500x1000)
  --precision FIGURE=HALFWIDTH, --max-runs N
                       add runs to each point, one at a time on its own
                       sequence, until the 95 % interval of FIGURE's mean is
                       at most HALFWIDTH (in its unit) either side, or N runs
                       (default 1000) have run; --runs (at least 2) is then
                       the runs to start from, and the runs column says how
                       many it took
  --manifest FILE.json what made the study, as one JSON object: version,
                       commandLine, study, settings (every base setting),
                       seed, runs, precision, axes, shard, figures, format;
                       --format jsonl output starts with the same as
                       {"manifest": {...}}
  --merge FILE...      join the outputs of a sweep's --shard K/N runs, each
                       with its manifest (a JSON lines first record, or for
                       tsv and csv the --manifest file named as the output
                       with .json for its extension), into the unsharded
                       output; refused (status 1) for shards of different
                       studies, a shard missing or twice, or rows missing
Every point starts the random sequence where --runs N [--seed S] starts it, so
a point's figures equal that command's --summary and points are paired.

  --duration SECONDS   the call's length instead of --plot-width
  --log FILE|none      where a plain run's packet log goes (default
                       logfile.dat)
)";
}

}  // namespace linkwright
