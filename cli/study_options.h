#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/study_row_format.h"
#include "study/figure_condition.h"
#include "study/precision_target.h"
#include "study/study_axis.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace linkwright {

enum class StudyKind { kSweep, kCompare, kFind };

// What the command line asks of a study, checked but before the settings are
// resolved.
struct StudyOptions {
  StudyKind kind = StudyKind::kSweep;
  std::vector<StudyAxis> axes;  // the sweeps, or the one --compare axis
  std::optional<SearchRange> range;
  std::optional<FigureCondition> until;
  std::optional<double> tolerance;  // none: 1 % of the range
  unsigned jobs = 0;                // 0: every core
  std::size_t shardIndex = 0;
  std::size_t shardCount = 1;
  StudyFormat format = StudyFormat::kTsv;
  bool formatGiven = false;
  std::string formatName = "tsv";            // as given, for the manifest
  std::optional<std::string> manifestFile;   // --manifest FILE.json
  std::optional<PrecisionTarget> precision;  // --precision, with --max-runs
  bool header = true;
  std::optional<std::string> logDirectory;
  std::vector<std::string> plotFiles;  // each drawn from the one study
  const FigureInfo* plotFigure = nullptr;
  const FigureInfo* best = nullptr;  // --best: the sweep's best point by this figure
  std::optional<std::string> plotTitle;
  int plotWidthPixels = 1500;  // large enough to read in a report at full page width
  int plotHeightPixels = 1000;
};

// The texts of the study options and of --duration and --log, as CLI11 fills
// them; `take` checks them once the command line is parsed.
class StudyOptionTexts {
 public:
  void addTo(CLI::App& app);
  // The study asked for, if any; throws UsageError naming the option and text.
  std::optional<StudyOptions> takeStudy() const;
  // --figures LIST: catalogue indices in the order given; none when not given.
  std::vector<std::size_t> takeFigures() const;
  // --duration SECONDS, if given.
  std::optional<double> takeDuration() const;
  // --log FILE|none: the log file of plain runs; none for "none".
  std::optional<std::string> takeLog() const;
  // --merge FILE...: the shard outputs to join; empty when not given.
  const std::vector<std::string>& takeMerge() const { return merge_; }

 private:
  // The --plot options, once the study they draw is known.
  void takePlot(StudyOptions& study) const;

  std::vector<std::string> sweeps_;
  std::vector<std::string> compares_;
  std::string find_;
  std::string until_;
  std::string tolerance_;
  std::string jobs_;
  std::string shard_;
  std::string format_;
  bool noHeader_ = false;
  std::string logDirectory_;
  std::vector<std::string> plots_;
  std::string plotFigure_;
  std::string figures_;
  std::string best_;
  std::string plotTitle_;
  std::string plotSize_;
  std::string duration_;
  std::string log_ = "logfile.dat";
  std::string manifest_;
  std::vector<std::string> merge_;
  std::string precision_;
  std::string maxRuns_;
  // Which were given, once CLI11 has parsed.
  CLI::Option* findOption_ = nullptr;
  CLI::Option* untilOption_ = nullptr;
  CLI::Option* toleranceOption_ = nullptr;
  CLI::Option* jobsOption_ = nullptr;
  CLI::Option* shardOption_ = nullptr;
  CLI::Option* formatOption_ = nullptr;
  CLI::Option* logDirectoryOption_ = nullptr;
  CLI::Option* plotOption_ = nullptr;
  CLI::Option* plotFigureOption_ = nullptr;
  CLI::Option* figuresOption_ = nullptr;
  CLI::Option* bestOption_ = nullptr;
  CLI::Option* plotTitleOption_ = nullptr;
  CLI::Option* plotSizeOption_ = nullptr;
  CLI::Option* durationOption_ = nullptr;
  CLI::Option* logOption_ = nullptr;
  CLI::Option* manifestOption_ = nullptr;
  CLI::Option* precisionOption_ = nullptr;
  CLI::Option* maxRunsOption_ = nullptr;
};

// The options' part of --help.
std::string studyHelpText();

}  // namespace linkwright
