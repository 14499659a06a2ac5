#include "window/capture_commands.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <exception>
#include <memory>

#include "engine/run_error.h"
#include "metrics/delay_budget.h"
#include "output/field_texts.h"
#include "output/result_texts.h"
#include "report/capture_file_rating.h"
#include "report/summary_table.h"
#include "run/capture_rating.h"
#include "scenario/catalogue.h"
#include "window/capture_stream_chooser.h"
#include "window/classic_form.h"
#include "window/decimal_separator.h"
#include "window/plot_view.h"
#include "window/run_record.h"
#include "window/window_session.h"

namespace linkwright {

namespace {

QString fromStd(const std::string& text) {
  return QString::fromStdString(text);
}

// Keeps what the plot view draws of each packet.
class PacketPoints final : public PacketObserver {
 public:
  void observe(const PacketOutcome& packet, double runningR) override {
    points.push_back(PacketPoint{packet.index, packet.fate, packet.loggedDelay, runningR});
  }
  std::vector<PacketPoint> points;
};

// The codec to rate a stream with: the form's where the stream's encoding
// allows it (G.711 with or without concealment for PCMU and PCMA), else the
// encoding's; none for an encoding no codec has constants for, which is
// then listed with its reason rather than rated as the form's codec.
std::optional<int> ratingCodec(const Scenario& scenario, const std::string& encoding) {
  const auto& selected = scenario.codec.selected;
  const CodecRow* ofEncoding = findCodecRating(encoding);
  if (ofEncoding == nullptr) return std::nullopt;
  if (!selected || *selected >= kCodecs.size()) return ofEncoding->id;
  const CodecRow* formCodec = findCodec(kCodecs[*selected].value);
  return formCodec != nullptr && shareEncoding(*formCodec, *ofEncoding) ? formCodec->id
                                                                        : ofEncoding->id;
}

double jitterBufferMs(const Scenario& scenario) {
  const ListSetting& setting = scenario.jitterBuffer;
  if (!setting.selected || *setting.selected >= kJitterBufferSizes.size()) {
    throw RunError(RunErrorKind::kInvalidIndex, "jitterbuff", setting.text);
  }
  return kJitterBufferSizes[*setting.selected].value;
}

QString number(double value, char separator) {
  return fromStd(summaryNumberText(value, separator));
}

}  // namespace

CaptureCommands::CaptureCommands(WindowSession& session, ClassicForm& form, PlotView& plots,
                                 QMainWindow& window)
    : QObject(&window), session_(session), form_(form), plots_(plots), window_(window) {}

void CaptureCommands::addActions(QMenu& menu) {
  QAction* rate =
      menu.addAction(QStringLiteral("Ra&te Capture..."), this, &CaptureCommands::chooseRate);
  rate->setObjectName(QStringLiteral("rateCaptureAction"));
  exportAction_ =
      menu.addAction(QStringLiteral("E&xport Capture..."), this, &CaptureCommands::chooseExport);
  exportAction_->setObjectName(QStringLiteral("exportCaptureAction"));
  connect(&menu, &QMenu::aboutToShow, this,
          [this] { exportAction_->setEnabled(session_.lastGoodRun() != nullptr); });
}

bool CaptureCommands::rateCapture(const QString& path, double baseDelayMs) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  auto pending = std::make_shared<Pending>();
  pending->path = path;
  pending->baseDelayMs = baseDelayMs;
  const std::string name = path.toStdString();
  try {
    pending->contents = readCapture(name);
    requireCaptureStreams(name, pending->contents, {});
  } catch (const CaptureError& error) {
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    showError(fromStd(error.what()), QStringLiteral("captureError"));
    return false;
  } catch (const std::bad_alloc&) {
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    showError(path + QStringLiteral(": too large to rate in the memory there is"),
              QStringLiteral("captureError"));
    return false;
  } catch (const std::exception& error) {
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    showError(path + QStringLiteral(": ") + fromStd(error.what()), QStringLiteral("captureError"));
    return false;
  }
  pending->notes = captureReadNotes(name, pending->contents);
  const std::vector<CaptureStream>& streams = pending->contents.streams;
  if (streams.size() == 1) {
    rateStream(*pending, 0);
    return true;
  }
  std::vector<CaptureStreamChooser::Entry> entries;
  for (const CaptureStream& stream : streams) {
    entries.push_back(
        {fromStd(captureStreamName(stream.id)), static_cast<std::int64_t>(stream.arrivals.size())});
  }
  auto* chooser = new CaptureStreamChooser(QFileInfo(path).fileName(), entries, &window_);
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  connect(chooser, &QDialog::accepted, this, [this, chooser, pending] {
    const int row = chooser->selectedStream();
    if (row >= 0) rateStream(*pending, static_cast<std::size_t>(row));
  });
  chooser->open();
  return true;
}

void CaptureCommands::rateStream(Pending& pending, std::size_t index) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  const Scenario scenario = form_.scenario();
  const char separator = decimalSeparatorOf();
  CaptureStream& stream = pending.contents.streams.at(index);
  PacketPoints points;
  DelayBudgetRecorder delayRecorder;
  RatedStream rated;
  std::vector<std::string> notes = pending.notes;
  try {
    CaptureRatingOptions options;
    options.jitterBufferMs = jitterBufferMs(scenario);
    options.baseDelayMs = pending.baseDelayMs;
    // The stream's packets go: a capture is rated once a choice.
    const PreparedCaptureStream prepared =
        prepareCaptureStream(std::move(stream), captureMediaContext(pending.contents, {}));
    options.codecId = ratingCodec(scenario, prepared.media.encoding);
    rated = rateCaptureStream(prepared, options, &points, &delayRecorder);
  } catch (const RunError& error) {
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    showError(QStringLiteral("%1 cannot be rated: %2").arg(pending.path, fromStd(error.what())),
              QStringLiteral("captureError"));
    return;
  }
  const std::string streamName = captureStreamName(rated.id);
  if (rated.notRated) {
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    showError(QStringLiteral("%1: stream %2 is not rated: %3")
                  .arg(pending.path, fromStd(streamName), fromStd(*rated.notRated)),
              QStringLiteral("captureError"));
    return;
  }
  for (std::string& note : captureStreamNotes(streamName, rated.capture)) {
    notes.push_back(std::move(note));
  }

  FieldTexts fields;
  fillResultFields(rated.summary.results, fields, separator);
  const QString fileName = QFileInfo(pending.path).fileName();
  form_.showRatedCapture(
      fields, rated.summary, separator,
      QStringLiteral("capture %1 rated: its plots are in the plot view").arg(fileName));

  const CaptureStreamFigures& c = rated.capture;
  const auto n = [separator](double value) { return number(value, separator); };
  QString text =
      QStringLiteral("Capture %1, stream %2, rated as %3 with the %4 buffer, base delay %5 ms.\n")
          .arg(fileName, fromStd(streamName), fromStd(rated.codecName),
               fromStd(std::string(scenario.jitterBuffer.text)), n(pending.baseDelayMs));
  text += QStringLiteral(
              "Packets: expected %1, received %2, lost %3, duplicated %4, out of "
              "order %5. RTP jitter %6 ms (maximum %7 ms).\n")
              .arg(c.expected)
              .arg(c.received)
              .arg(c.lost)
              .arg(c.duplicated)
              .arg(c.outOfOrder)
              .arg(n(c.jitterMs), n(c.maxJitterMs));
  text += QStringLiteral("Transit delay: minimum %1, mean %2, p95 %3, maximum %4 ms.")
              .arg(n(c.delayMinMs), n(c.delayMeanMs), n(c.delayP95Ms), n(c.delayMaxMs));
  if (rated.summary.planning && rated.summary.planning->standard) {
    const StandardRating& standard = *rated.summary.planning->standard;
    text += QStringLiteral(" Standard rating (G.107): R %1, MOS %2.")
                .arg(n(standard.r), n(standard.mos));
  }
  for (const std::string& note : notes) text += QStringLiteral("\nNote: ") + fromStd(note) + '.';
  captureText_ = text;
  plots_.showPackets(points.points,
                     text + QStringLiteral("\nLost packets are marked along the foot."));
  if (auto* dock = window_.findChild<QDockWidget*>(QStringLiteral("plotView"))) dock->show();
  emit resultShown(QStringLiteral("Rated %1 of %2").arg(fromStd(streamName), fileName));
  if (!notes.empty()) {
    QStringList lines;
    for (const std::string& note : notes) lines.append(fromStd(note));
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    showError(lines.join('\n'), QStringLiteral("captureError"));
  }
}

bool CaptureCommands::exportCapture(const QString& path) {
  const RunRecord* run = session_.lastGoodRun();
  if (run == nullptr) {
    showError(QStringLiteral("There is no run to export as a capture before a run has ended."),
              QStringLiteral("fileError"));
    return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  try {
    run->saveCapture(path.toStdString());
  } catch (const std::exception& error) {
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    showError(fromStd(error.what()), QStringLiteral("fileError"));
    return false;
  }
  emit resultShown(
      QStringLiteral("Run %1 written to %2").arg(run->number()).arg(QFileInfo(path).fileName()));
  return true;
}

void CaptureCommands::chooseRate() {
  const QString path = QFileDialog::getOpenFileName(
      &window_, QStringLiteral("Rate capture"), {},
      QStringLiteral("Packet captures (*.pcap *.pcapng *.cap);;All files (*)"));
  if (path.isEmpty()) return;
  bool ok = false;
  const double baseDelayMs = QInputDialog::getDouble(
      &window_, QStringLiteral("Rate capture"),
      QStringLiteral("Base delay: the one-way network delay of the fastest packet (ms)"),
      lastBaseDelayMs_, 0, 10000, 3, &ok);
  if (!ok) return;
  lastBaseDelayMs_ = baseDelayMs;
  rateCapture(path, baseDelayMs);
}

void CaptureCommands::chooseExport() {
  if (session_.lastGoodRun() == nullptr) {
    exportCapture({});
    return;
  }
  QString path = QFileDialog::getSaveFileName(&window_, QStringLiteral("Export capture"), {},
                                              QStringLiteral("Packet captures (*.pcap)"));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pcap");
  exportCapture(path);
}

void CaptureCommands::showError(const QString& message, const QString& name) {
  auto* box = new QMessageBox(QMessageBox::Warning, window_.windowTitle(), message, QMessageBox::Ok,
                              &window_);
  box->setObjectName(name);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace linkwright
