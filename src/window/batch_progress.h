#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace linkwright {

// Run Several Times as it goes, in the status bar ("runSeveralProgress"):
// which run, how long is left, and a Cancel button ("cancelRunSeveral").
// The window stays free: it can be closed, which cancels the batch.
class BatchProgress : public QWidget {
  Q_OBJECT

 public:
  explicit BatchProgress(QWidget* parent = nullptr);

  // Shows runs `first` to `first + runs - 1`, asking `runsDone` for the count
  // ended so far every few tenths of a second.
  void start(std::int64_t first, std::int64_t runs, std::function<std::int64_t()> runsDone);
  // Hides it until the next start.
  void finish();
  // "Run 40 of 100 (runs 3 to 102), about 12 s left".
  QString text() const;

 signals:
  void cancelRequested();

 private:
  void update();

  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTimer* timer_ = nullptr;
  QElapsedTimer clock_;
  std::function<std::int64_t()> runsDone_;
  std::int64_t first_ = 0;
  std::int64_t runs_ = 0;
};

}  // namespace linkwright
