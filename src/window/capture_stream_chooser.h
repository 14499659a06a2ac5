#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QListWidget;

namespace linkwright {

// Which of a capture's RTP streams to rate: a window-modal dialog,
// "captureStreamChooser", listing each stream's name and packet count
// ("captureStreams"), the first selected.
class CaptureStreamChooser : public QDialog {
  Q_OBJECT

 public:
  struct Entry {
    QString name;
    std::int64_t packets = 0;
  };

  CaptureStreamChooser(const QString& fileName, const std::vector<Entry>& streams,
                       QWidget* parent = nullptr);

  // The selected row, from 0; -1 when none.
  int selectedStream() const;
  void selectStream(int row);

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace linkwright
