/*
 * Shows the progress of a batch of runs in a small status-bar widget. start stores the range of
 * run numbers and a callback that counts the finished runs, restarts the elapsed clock and starts
 * a 200 ms timer. Each tick of that timer calls update, which polls the callback, sets the bar and
 * rewrites the label with an estimate of the time left. finish stops the timer and clears the
 * callback, so any later tick does nothing until the next start.
 */
#include "window/batch_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace linkwright {

namespace {

// The bar and its text follow the work this often.
constexpr int kProgressIntervalMs = 200;

// "12 s", "3 min".
QString durationText(double seconds) {
  // Below 90 seconds it shows whole seconds, rounded and never less than 1: 0.3 gives "1 s" and
  // 89.6 gives "90 s". From 90 seconds on it shows rounded minutes: 150 seconds gives 2.5 + 0.5,
  // which is "3 min".
  if (seconds < 90) return QStringLiteral("%1 s").arg(std::max(1, static_cast<int>(seconds + 0.5)));
  return QStringLiteral("%1 min").arg(static_cast<int>(seconds / 60 + 0.5));
}

}  // namespace

BatchProgress::BatchProgress(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("runSeveralProgress"));
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("runSeveralText"));
  bar_ = new QProgressBar(this);
  bar_->setMaximumWidth(160);
  bar_->setTextVisible(false);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancelRunSeveral"));
  cancel_->setToolTip(QStringLiteral("Ends Run Several Times after the run that is going on"));
  connect(cancel_, &QPushButton::clicked, this, &BatchProgress::cancelRequested);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addWidget(cancel_);
  timer_ = new QTimer(this);
  timer_->setInterval(kProgressIntervalMs);
  connect(timer_, &QTimer::timeout, this, &BatchProgress::update);
  hide();
}

void BatchProgress::start(std::int64_t first, std::int64_t runs,
                          std::function<std::int64_t()> runsDone) {
  first_ = first;
  runs_ = runs;
  runsDone_ = std::move(runsDone);
  // The bar counts runs, so its maximum is the batch size; the value is cast to int for the bar.
  bar_->setRange(0, static_cast<int>(runs));
  clock_.start();
  // The label is filled once before the timer starts, so it is right as soon as it is shown rather
  // than 200 ms later.
  update();
  timer_->start();
  show();
}

void BatchProgress::finish() {
  timer_->stop();
  // With the callback cleared, a timeout that is already queued returns early in update.
  runsDone_ = nullptr;
  hide();
}

QString BatchProgress::text() const {
  return label_->text();
}

void BatchProgress::update() {
  // Before the first start or after finish there is nothing to ask.
  if (!runsDone_) return;
  const std::int64_t done = runsDone_();
  bar_->setValue(static_cast<int>(done));
  QString text = QStringLiteral("Run %1 of %2 (runs %3 to %4)")
                     .arg(done)
                     .arg(runs_)
                     .arg(first_)
                     .arg(first_ + runs_ - 1);
  // No estimate is shown until a run has ended, which also avoids dividing by zero.
  if (done > 0) {
    // The time so far is scaled by the runs left per run done: 20 s elapsed with 40 of 100 done
    // gives 20 × 60 / 40 = 30 s left.
    const double left = static_cast<double>(clock_.elapsed()) / 1000.0 *
                        static_cast<double>(runs_ - done) / static_cast<double>(done);
    text += QStringLiteral(", about %1 left").arg(durationText(left));
  }
  label_->setText(text);
}

}  // namespace linkwright
