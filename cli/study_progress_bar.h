#pragma once

#include <chrono>
#include <cstddef>

#include "study/study_runner.h"

namespace linkwright {

// A bar on standard error while a study runs: points done, total and time
// left. Draws nothing when standard error is not a terminal.
class StudyProgressBar {
 public:
  StudyProgressBar();
  ~StudyProgressBar();
  StudyProgressBar(const StudyProgressBar&) = delete;
  StudyProgressBar& operator=(const StudyProgressBar&) = delete;

  void update(const StudyProgress& progress);
  // Takes the bar off its line, so that a message can be written there; the
  // next update draws it again.
  void clear();

 private:
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace linkwright
