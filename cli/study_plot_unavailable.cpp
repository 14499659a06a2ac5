/*
 * For builds without Qt Charts: reports plots as unavailable, and both save calls throw
 * OutputError before anything is drawn.
 */
#include "standard_output.h"
#include "study_plot.h"

namespace linkwright {

bool studyPlotAvailable() {
  return false;
}

void saveStudyPlot(const StudyPlotRequest&, const std::vector<StudyRow>&) {
  throw OutputError("--plot is not available: this build has no Qt Charts");
}

void saveSearchPlot(const StudyPlotRequest&, const SearchResult&, const SearchRange&) {
  throw OutputError("--plot is not available: this build has no Qt Charts");
}

}  // namespace linkwright
