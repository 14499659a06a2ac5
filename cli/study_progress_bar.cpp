/*
 * Draws a one-line progress bar on standard error and redraws it in place with a carriage return
 * and an erase-to-end-of-line escape; clear and the destructor take it off. Time left is the mean
 * time per finished point since construction, times the points left.
 */
#include "study_progress_bar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace linkwright {

// Shown only when file descriptor 2 is a terminal; update then draws nothing.
StudyProgressBar::StudyProgressBar()
    : shown_(isatty(2) == 1), start_(std::chrono::steady_clock::now()) {}

StudyProgressBar::~StudyProgressBar() {
  clear();
}

void StudyProgressBar::clear() {
  if (drawn_) std::fputs("\r\033[K", stderr);
  drawn_ = false;
}

void StudyProgressBar::update(const StudyProgress& progress) {
  if (!shown_ || progress.total == 0) return;
  constexpr std::size_t kWidth = 30;
  // 7 of 20 points done fills 30 * 7 / 20 = 10 of 30 places.
  const std::size_t filled = kWidth * progress.done / progress.total;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // 60 s for 5 of 20 points gives 60 * 15 / 5 = 180 s, shown as 3:00; with none done yet it shows
  // 0:00.
  const double left = progress.done == 0
                          ? 0
                          : elapsed * static_cast<double>(progress.total - progress.done) /
                                static_cast<double>(progress.done);
  const auto seconds = static_cast<long long>(left + 0.5);
  const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '.');
  std::fprintf(stderr, "\r[%s] %zu/%zu points, %lld:%02lld left\033[K", bar.c_str(), progress.done,
               progress.total, seconds / 60, seconds % 60);
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace linkwright
