/*
 * Menu commands that rate a packet capture and export the last good run as one. Rating takes two
 * steps. readCapture reads and checks the file into read_. listCapture then takes the base delay,
 * either asked for or passed in, rates every stream once, and keeps the prepared streams, their
 * options and their ratings side by side in listed_ for the captures panel. When a stream is
 * chosen, showStream rates it again with observers attached, to fill the form, the plot view and
 * the text. Each step shows a wait cursor. It is restored by a scope guard, or by hand before an
 * error box opens.
 */
#include "window/capture_commands.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <algorithm>
#include <exception>

#include "base/shortest_number_text.h"
#include "engine/run_error.h"
#include "metrics/delay_budget.h"
#include "output/field_texts.h"
#include "output/result_texts.h"
#include "report/capture_file_rating.h"
#include "report/summary_table.h"
#include "run/capture_rating.h"
#include "scenario/catalogue.h"
#include "window/captures_panel.h"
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
  // The packets are kept in the order the rating reports them, with the running R at each one.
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
  // An encoding that has no rating constants gets no codec. The stream is then listed as not rated
  // with its reason.
  if (ofEncoding == nullptr) return std::nullopt;
  if (!selected || *selected >= kCodecs.size()) return ofEncoding->id;
  const CodecRow* formCodec = findCodec(kCodecs[*selected].value);
  // If the form's codec shares the stream's encoding, the form's choice is used, for example G.711
  // with concealment. Otherwise the encoding's own codec is used.
  return formCodec != nullptr && shareEncoding(*formCodec, *ofEncoding) ? formCodec->id
                                                                        : ofEncoding->id;
}

double jitterBufferMs(const Scenario& scenario) {
  const ListSetting& setting = scenario.jitterBuffer;
  if (!setting.selected || *setting.selected >= kJitterBufferSizes.size()) {
    // An unset or out-of-range buffer choice throws. listCapture catches the error and reports
    // "cannot be rated".
    throw RunError(RunErrorKind::kInvalidIndex, "jitterbuff", setting.text);
  }
  return kJitterBufferSizes[*setting.selected].value;
}

QString number(double value, char separator) {
  return fromStd(summaryNumberText(value, separator));
}

// As typed: "2.5", not "2.500".
QString peopleNumber(double value, char separator) {
  QString text = fromStd(shortestNumberText(value));
  // The shortest text uses '.', and it is swapped for the user's separator afterwards.
  if (separator != '.') text.replace(QLatin1Char('.'), QLatin1Char(separator));
  return text;
}

}  // namespace

CaptureCommands::CaptureCommands(WindowSession& session, ClassicForm& form, PlotView& plots,
                                 CapturesPanel& panel, QMainWindow& window)
    : QObject(&window),
      session_(session),
      form_(form),
      plots_(plots),
      panel_(panel),
      window_(window) {
  // Activating a stream in the panel rates it and shows it.
  connect(&panel_, &CapturesPanel::streamActivated, this, &CaptureCommands::showStream);
}

void CaptureCommands::addActions(QMenu& menu) {
  QAction* rate =
      menu.addAction(QStringLiteral("Ra&te Capture..."), this, &CaptureCommands::chooseRate);
  rate->setObjectName(QStringLiteral("rateCaptureAction"));
  exportAction_ =
      menu.addAction(QStringLiteral("E&xport Capture..."), this, &CaptureCommands::chooseExport);
  exportAction_->setObjectName(QStringLiteral("exportCaptureAction"));
  // Export is enabled each time the menu opens, and only when a run has ended well.
  connect(&menu, &QMenu::aboutToShow, this,
          [this] { exportAction_->setEnabled(session_.lastGoodRun() != nullptr); });
}

bool CaptureCommands::readCapture(const QString& path) {
  // A capture read earlier is dropped first, so a failed read leaves nothing pending for
  // listCapture.
  read_.reset();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  const std::string name = path.toStdString();
  QString failure;
  try {
    ReadCapture read{path, linkwright::readCapture(name)};
    // The streams are checked here, so a file that fails the check is reported before the base
    // delay is asked for.
    requireCaptureStreams(name, read.contents, {});
    read_ = std::move(read);
    return true;
  } catch (const CaptureError& error) {
    failure = fromStd(error.what());
  } catch (const std::bad_alloc&) {
    // This handler must come before std::exception, which bad_alloc derives from.
    failure = path + QStringLiteral(": too large to rate in the memory there is");
  } catch (const std::exception& error) {
    failure = path + QStringLiteral(": ") + fromStd(error.what());
  }
  // The cursor is restored before the message box opens, so the box does not show under a wait
  // cursor.
  restoreCursor.dismiss();
  QApplication::restoreOverrideCursor();
  showError(failure, QStringLiteral("captureError"));
  return false;
}

bool CaptureCommands::rateCapture(const QString& path, double baseDelayMs) {
  // The same two steps as the menu, without the dialogs.
  if (!readCapture(path)) return false;
  listCapture(baseDelayMs);
  return true;
}

void CaptureCommands::listCapture(double baseDelayMs) {
  if (!read_) return;
  // The contents are moved out and read_ is cleared. Each stream is then moved into its prepared
  // form, so the read capture is spent.
  ReadCapture read = std::move(*read_);
  read_.reset();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  const Scenario scenario = form_.scenario();
  const std::string name = read.path.toStdString();
  ListedCapture listed;
  listed.path = read.path;
  listed.baseDelayMs = baseDelayMs;
  listed.bufferText = fromStd(std::string(scenario.jitterBuffer.text));
  // The notes stay with the listing and are repeated for each shown stream. The warnings are shown
  // only once, at the end of this call.
  listed.notes = captureReadNotes(name, read.contents);
  std::vector<std::string> warnings = captureReadWarnings(name, read.contents);
  std::vector<int> calls;
  QString failure;
  try {
    CaptureRatingOptions common;
    common.jitterBufferMs = jitterBufferMs(scenario);
    common.baseDelayMs = baseDelayMs;
    const CaptureMediaContext context = captureMediaContext(read.contents, {});
    std::vector<CaptureStreamId> ids;
    for (const CaptureStream& stream : read.contents.streams) ids.push_back(stream.id);
    DelayBudgetRecorder recorder;  // for the standard rating's delay
    bool paired = false;
    for (const std::size_t at : callOrder(ids)) {
      PreparedCaptureStream prepared =
          prepareCaptureStream(std::move(read.contents.streams[at]), context);
      CaptureRatingOptions options = common;
      options.codecId = ratingCodec(scenario, prepared.media.encoding);
      // The recorder is cleared so that each stream's delay parts start empty.
      recorder.clear();
      RatedStream rated = rateCaptureStream(prepared, options, nullptr, &recorder);
      for (std::string& note : captureStreamNotes(captureStreamName(rated.id), rated.capture)) {
        warnings.push_back(std::move(note));
      }
      // A stream that answers the one before it is the same call.
      paired = !paired && !listed.rated.empty() && answersStream(listed.rated.back().id, rated.id);
      calls.push_back(paired ? calls.back() : (calls.empty() ? 1 : calls.back() + 1));
      // These three vectors stay parallel by index. showStream reads them at the panel's row.
      listed.prepared.push_back(std::move(prepared));
      listed.options.push_back(options);
      listed.rated.push_back(std::move(rated));
    }
  } catch (const RunError& error) {
    failure = QStringLiteral("%1 cannot be rated: %2").arg(read.path, fromStd(error.what()));
  } catch (const std::bad_alloc&) {
    failure = read.path + QStringLiteral(": too large to rate in the memory there is");
  }
  // On failure, listed_ keeps its previous listing and the panel is left unchanged.
  if (!failure.isEmpty()) {
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    showError(failure, QStringLiteral("captureError"));
    return;
  }
  listed_ = std::move(listed);

  // Streams marked notRated are listed but do not count as rated.
  const std::size_t rated = static_cast<std::size_t>(
      std::count_if(listed_.rated.begin(), listed_.rated.end(),
                    [](const RatedStream& stream) { return !stream.notRated; }));
  // Counts are written in the C locale, whatever the user's locale is.
  const QLocale c = QLocale::c();
  const QString fileName = QFileInfo(listed_.path).fileName();
  const std::size_t count = listed_.rated.size();
  const QString heading =
      QStringLiteral(
          "%1: %2, %3 rated with the %4 buffer, base delay %5 ms. Double-click a "
          "stream to show it.")
          .arg(fileName,
               count == 1 ? QStringLiteral("1 RTP stream")
                          : QStringLiteral("%1 RTP streams").arg(c.toString(qulonglong{count})),
               c.toString(qulonglong{rated}), listed_.bufferText,
               peopleNumber(baseDelayMs, decimalSeparatorOf()));
  panel_.showStreams(heading, listed_.rated, calls, decimalSeparatorOf());
  if (auto* dock = window_.findChild<QDockWidget*>(QStringLiteral("capturesDock"))) {
    dock->show();
    dock->raise();
  }
  restoreCursor.dismiss();
  QApplication::restoreOverrideCursor();
  // One stream to rate: nothing to choose.
  if (count == 1 && rated == 1) showStream(0);
  // The read notes come first and the warnings after them, all in one box.
  std::vector<std::string> said = listed_.notes;
  said.insert(said.end(), warnings.begin(), warnings.end());
  if (!said.empty()) {
    QStringList lines;
    for (const std::string& line : said) lines.append(fromStd(line));
    showError(lines.join('\n'), QStringLiteral("captureError"));
  }
}

void CaptureCommands::showStream(int index) {
  // An index outside the listing is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= listed_.rated.size()) return;
  const auto at = static_cast<std::size_t>(index);
  const QString fileName = QFileInfo(listed_.path).fileName();
  const RatedStream& listedStream = listed_.rated[at];
  const std::string streamName = captureStreamName(listedStream.id);
  // A stream that was not rated shows only its reason. Nothing is drawn for it.
  if (listedStream.notRated) {
    emit resultShown(QStringLiteral("%1 of %2 is not rated: %3")
                         .arg(fromStd(streamName), fileName, fromStd(*listedStream.notRated)));
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  const char separator = decimalSeparatorOf();
  // Rated again, as listed, for what the list keeps no room for: each
  // packet's point and the delay parts.
  PacketPoints points;
  DelayBudgetRecorder delayRecorder;
  // The rating uses the same prepared stream and options as the listing, so its figures match the
  // list.
  const RatedStream rated =
      rateCaptureStream(listed_.prepared[at], listed_.options[at], &points, &delayRecorder);
  std::vector<std::string> notes = listed_.notes;
  for (std::string& note : captureStreamNotes(streamName, rated.capture)) {
    notes.push_back(std::move(note));
  }

  FieldTexts fields;
  fillResultFields(rated.summary.results, fields, separator);
  form_.showRatedCapture(
      fields, rated.summary, separator,
      QStringLiteral("capture %1 rated: its plots are in the plot view").arg(fileName));

  const CaptureStreamFigures& c = rated.capture;
  const auto n = [separator](double value) { return number(value, separator); };
  QString text =
      QStringLiteral("Capture %1, stream %2, rated as %3 with the %4 buffer, base delay %5 ms.\n")
          .arg(fileName, fromStd(streamName), fromStd(rated.codecName), listed_.bufferText,
               n(listed_.baseDelayMs));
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
  // The standard rating line appears only when the planning results include one.
  if (rated.summary.planning && rated.summary.planning->standard) {
    const StandardRating& standard = *rated.summary.planning->standard;
    text += QStringLiteral(" Standard rating (G.107): R %1, MOS %2.")
                .arg(n(standard.r), n(standard.mos));
  }
  for (const std::string& note : notes) text += QStringLiteral("\nNote: ") + fromStd(note) + '.';
  captureText_ = text;
  // The same text goes under the plots, with a note about how lost packets are marked.
  plots_.showPackets(points.points, rated.parameters.packetInterval,
                     text + QStringLiteral("\nLost packets are marked along the foot."));
  if (auto* dock = window_.findChild<QDockWidget*>(QStringLiteral("plotView"))) dock->show();
  form_.showDelayBudget();
  emit resultShown(QStringLiteral("Rated %1 of %2").arg(fromStd(streamName), fileName));
}

bool CaptureCommands::exportCapture(const QString& path) {
  const RunRecord* run = session_.lastGoodRun();
  // Without a run to export, the user gets an explanation rather than a file dialog.
  if (run == nullptr) {
    showError(QStringLiteral("There is no run to export as a capture before a run has ended."),
              QStringLiteral("fileError"));
    return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  try {
    // Any failure while writing is reported as a file error, and nothing is emitted.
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
  auto* dialog =
      new QFileDialog(&window_, QStringLiteral("Rate capture"), {},
                      QStringLiteral("Packet captures (*.pcap *.pcapng *.cap);;All files (*)"));
  dialog->setObjectName(QStringLiteral("rateCaptureFileDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // The file is read and checked before anything more is asked.
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
    if (readCapture(path)) askBaseDelay();
  });
  dialog->open();
}

void CaptureCommands::askBaseDelay() {
  auto* dialog = new QInputDialog(&window_);
  dialog->setObjectName(QStringLiteral("baseDelayDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Rate capture"));
  dialog->setLabelText(
      QStringLiteral("Base delay: the one-way network delay of the fastest packet (ms)"));
  dialog->setInputMode(QInputDialog::DoubleInput);
  // The range is 0 to 10000 ms with three decimals, and the dialog starts at the last delay
  // entered.
  dialog->setDoubleRange(0, 10000);
  dialog->setDoubleDecimals(3);
  dialog->setDoubleValue(lastBaseDelayMs_);
  connect(dialog, &QInputDialog::doubleValueSelected, this, [this](double baseDelayMs) {
    // The delay is remembered for the next capture's dialog.
    lastBaseDelayMs_ = baseDelayMs;
    listCapture(baseDelayMs);
  });
  // Cancelled: the capture read is let go.
  connect(dialog, &QDialog::rejected, this, [this] { read_.reset(); });
  dialog->open();
}

void CaptureCommands::chooseExport() {
  if (session_.lastGoodRun() == nullptr) {
    // With no run, exportCapture is called with an empty path only to show its message.
    exportCapture({});
    return;
  }
  QString path = QFileDialog::getSaveFileName(&window_, QStringLiteral("Export capture"), {},
                                              QStringLiteral("Packet captures (*.pcap)"));
  if (path.isEmpty()) return;
  // A ".pcap" suffix is added only when the name has none, so "trace.cap" is kept as it is.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pcap");
  exportCapture(path);
}

void CaptureCommands::showError(const QString& message, const QString& name) {
  // The box opens without blocking and deletes itself when closed. Its object name tells which
  // kind of error it reports.
  auto* box = new QMessageBox(QMessageBox::Warning, window_.windowTitle(), message, QMessageBox::Ok,
                              &window_);
  box->setObjectName(name);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace linkwright
