#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_reader.h"

class QAction;
class QMainWindow;
class QMenu;

namespace linkwright {

class ClassicForm;
class PlotView;
class WindowSession;

// File → Rate Capture… and File → Export Capture…: a packet capture's RTP
// stream rated with the form's jitter buffer and codec and shown as a run is
// (result fields, delay budget, plot view), and the last good run written as
// the command line's --pcap writes it. Reading and rating run on the
// interface thread under a wait cursor: a million packets take about a second.
class CaptureCommands : public QObject {
  Q_OBJECT

 public:
  // All four outlive this object; `window` parents its boxes and dialogs.
  CaptureCommands(WindowSession& session, ClassicForm& form, PlotView& plots, QMainWindow& window);

  // Rate Capture… ("rateCaptureAction") and Export Capture…
  // ("exportCaptureAction", enabled while there is a good run).
  void addActions(QMenu& menu);

  // Reads the capture at `path` and rates its stream; `baseDelayMs` is the
  // one-way network delay of its fastest packet. With several streams a
  // chooser ("captureStreamChooser") opens, window-modal, and the stream
  // chosen there is rated once it is accepted. A file that cannot be read or
  // holds no RTP stream is a message box ("captureError") naming it, and
  // nothing shown changes; false then.
  bool rateCapture(const QString& path, double baseDelayMs = 0);
  // The last good run as --pcap writes a first run; a failure, or no run,
  // is a message box ("fileError") and false.
  bool exportCapture(const QString& path);

  // What the capture itself says of the stream last rated, and its notes;
  // "" before any.
  const QString& captureText() const { return captureText_; }

 signals:
  // What the window shows now, for the status bar's result place: "Rated
  // STREAM of FILE", "Run 3 written to FILE".
  void resultShown(const QString& text);

 private:
  struct Pending {
    QString path;
    double baseDelayMs = 0;
    CaptureContents contents;
    std::vector<std::string> notes;
  };
  void rateStream(Pending& pending, std::size_t index);
  void chooseRate();
  void chooseExport();
  void showError(const QString& message, const QString& name);

  WindowSession& session_;
  ClassicForm& form_;
  PlotView& plots_;
  QMainWindow& window_;
  QAction* exportAction_ = nullptr;
  double lastBaseDelayMs_ = 0;
  QString captureText_;
};

}  // namespace linkwright
