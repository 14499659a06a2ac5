#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "run/capture_rating.h"

class QLabel;
class QTableWidget;

namespace linkwright {

// The Captures panel ("captures"): every RTP stream of the capture last
// rated, one a row ("captureStreams"), both directions of a call on
// adjacent rows under one call number, each with its counts, jitter and
// ratings, or why it is not rated. Columns sort by value; sorting by Call
// brings the pairs back together. A row is shown by double-click or Return.
class CapturesPanel : public QWidget {
  Q_OBJECT

 public:
  explicit CapturesPanel(QWidget* parent = nullptr);

  // Lists `streams`, in call order; `calls[i]` is stream i's call, from 1.
  // `heading` says what was read and how it was rated.
  void showStreams(const QString& heading, const std::vector<RatedStream>& streams,
                   const std::vector<int>& calls, char decimalSeparator);

  // Wide enough for every column, as far as the screen allows.
  QSize sizeHint() const override;

 signals:
  // A row asked to be shown: its index in the streams last listed.
  void streamActivated(int index);

 private:
  QLabel* heading_ = nullptr;
  QTableWidget* table_ = nullptr;
};

}  // namespace linkwright
