#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_reader.h"
#include "run/capture_rating.h"

class QAction;
class QMainWindow;
class QMenu;

namespace linkwright {

class CapturesPanel;
class ClassicForm;
class PlotView;
class WindowSession;

// File → Rate Capture… and File → Export Capture…: every RTP stream of a
// packet capture rated with the form's jitter buffer and codec and listed in
// the Captures panel; a stream chosen there is shown as a run is (result
// fields, delay budget, plot view); and the last good run written as the
// command line's --pcap writes it. Reading and rating run on the interface
// thread under a wait cursor: a million packets take about a second.
class CaptureCommands : public QObject {
  Q_OBJECT

 public:
  // All five outlive this object; `window` parents its boxes and dialogs
  // and holds the panel's dock, "capturesDock".
  CaptureCommands(WindowSession& session, ClassicForm& form, PlotView& plots, CapturesPanel& panel,
                  QMainWindow& window);

  // Rate Capture… ("rateCaptureAction") and Export Capture…
  // ("exportCaptureAction", enabled while there is a good run).
  void addActions(QMenu& menu);

  // Reads and checks the capture at `path` and keeps it for listCapture. A
  // file that cannot be read or holds no RTP stream is a message box
  // ("captureError") naming it, and nothing shown changes; false then.
  bool readCapture(const QString& path);
  // Rates every stream of the capture read last, `baseDelayMs` the one-way
  // network delay of its fastest packet, and lists them in the Captures
  // panel; a capture of one rated stream is shown at once. What the reading
  // or a stream's rating stepped around is said in a box ("captureError").
  void listCapture(double baseDelayMs);
  // readCapture, then listCapture; false when the file cannot be rated.
  bool rateCapture(const QString& path, double baseDelayMs = 0);
  // Shows listed stream `index` (in the panel's call order) as a run; a
  // stream that is not rated only says why, in the status bar's result place.
  void showStream(int index);
  // The last good run as --pcap writes a first run; a failure, or no run,
  // is a message box ("fileError") and false.
  bool exportCapture(const QString& path);

  // What the capture itself says of the stream last shown, and its notes;
  // "" before any.
  const QString& captureText() const { return captureText_; }

 signals:
  // What the window shows now, for the status bar's result place: "Rated
  // STREAM of FILE", "Run 3 written to FILE".
  void resultShown(const QString& text);

 private:
  // A capture read and checked, waiting for its base delay.
  struct ReadCapture {
    QString path;
    CaptureContents contents;
  };
  // A capture listed: its streams in call order, as prepared and as rated.
  struct ListedCapture {
    QString path;
    double baseDelayMs = 0;
    QString bufferText;
    std::vector<std::string> notes;  // the reading's, for every stream's caption
    std::vector<PreparedCaptureStream> prepared;
    std::vector<CaptureRatingOptions> options;
    std::vector<RatedStream> rated;
  };
  void chooseRate();
  void askBaseDelay();
  void chooseExport();
  void showError(const QString& message, const QString& name);

  WindowSession& session_;
  ClassicForm& form_;
  PlotView& plots_;
  CapturesPanel& panel_;
  QMainWindow& window_;
  QAction* exportAction_ = nullptr;
  double lastBaseDelayMs_ = 0;
  std::optional<ReadCapture> read_;
  ListedCapture listed_;
  QString captureText_;
};

}  // namespace linkwright
