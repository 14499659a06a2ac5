#pragma once

#include <string>
#include <vector>

#include "command_line_options.h"
#include "scenario/scenario.h"
#include "scenario/setting_registry.h"
#include "standard_output.h"
#include "study/study_manifest.h"
#include "study/study_runner.h"

namespace linkwright {

// The checks of a study that need the resolved settings (the plot width of
// every swept zoom, the formats the study can print); throws UsageError.
void checkStudy(const CommandLineOptions& options, const Scenario& scenario);

// The warnings --set would give for every value the study runs, each once,
// after the option that gives it ("--sweep: Core loss (CoreLossRate): ...").
std::vector<std::string> studyValueWarnings(const CommandLineOptions& options,
                                            const Scenario& scenario, char decimalSeparator);

// Whether the study runs its own values of the setting, so that the base
// scenario's value is never run.
bool studyReplaces(const CommandLineOptions& options, const SettingInfo& setting);

// --duration turned into the plot width at that zoom; throws UsageError when
// the zoom cannot give it or --plot-width is given too.
void applyDuration(CommandLineOptions& options, int hscale);

// A sweep over a capture (--rate FILE --sweep): each point rates the
// capture's streams, and each stream stands for one run of the point.
struct CaptureStudy {
  StudyPointEvaluator evaluator;
  std::size_t streams = 0;  // each point's runs
  StudyManifestCapture capture;
};

// Runs the study the options ask for and prints it; the exit status. With
// `capture`, its points are rated by the capture's evaluator instead of run.
int runStudyCommand(const Scenario& scenario, const CommandLineOptions& options,
                    StandardOutput& out, const CaptureStudy* capture = nullptr);

// --merge: the shards' outputs joined on standard output; 1 when they are
// not one study's whole set.
int runMergeCommand(const std::vector<std::string>& files, StandardOutput& out);

}  // namespace linkwright
