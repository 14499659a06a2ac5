#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

namespace linkwright::testing {

// Ticks a timer on the GUI thread and keeps the longest time the thread went
// without a tick: how long the window could not have answered. A measurement
// to print, not to assert on; `onTick` runs at each tick, as a user would act.
class GuiStallProbe {
 public:
  explicit GuiStallProbe(std::function<void()> onTick = {}) : onTick_(std::move(onTick)) {
    timer_.setInterval(1);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      longestGapMs_ = std::max(longestGapMs_, since_.restart());
      ++ticks_;
      if (onTick_) onTick_();
    });
  }

  void start() {
    since_.start();
    timer_.start();
  }
  // The gap up to now counts too: a thread blocked to the end had no tick.
  void stop() {
    timer_.stop();
    longestGapMs_ = std::max(longestGapMs_, since_.elapsed());
  }
  qint64 longestGapMs() const { return longestGapMs_; }
  int ticks() const { return ticks_; }

 private:
  std::function<void()> onTick_;
  QTimer timer_;
  QElapsedTimer since_;
  qint64 longestGapMs_ = 0;
  int ticks_ = 0;
};

}  // namespace linkwright::testing
