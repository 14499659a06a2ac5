// File → Export Capture… against the command line's --pcap, and File → Rate
// Capture… against the run it rates and the command line's --rate.
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QXYSeries>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "engine/random_source.h"
#include "main_window_fixture.h"
#include "run/figure_catalogue.h"
#include "window/capture_commands.h"
#include "window/classic_form.h"
#include "window/delay_budget_panel.h"
#include "window/main_window.h"
#include "window/plot_view.h"
#include "window/run_record.h"

using linkwright::MainWindow;

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

using Fields = std::array<QString, linkwright::kResultFieldCount>;

}  // namespace

class CaptureCommandsTest : public QObject, public linkwright::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("LinkwrightTest"));
    QCoreApplication::setApplicationName(QStringLiteral("capture_commands_test"));
  }

  void init() {
    openMainWindow();
  }

  void cleanup() { closeMainWindow(); }

  // The first run of a fresh window with a seed is the command line's first
  // run with it, and its capture the same bytes.
  void exportEqualsTheCommandLinesCapture() {
#ifndef LINKWRIGHT_CLI_PATH
    QSKIP("no command line built to compare the capture with");
#endif
    window_->reseed(5);
    window_->form().run();
    const QString mine = path("window.pcap");
    QVERIFY(commands().exportCapture(mine));
    QVERIFY(window_->findChild<QMessageBox*>(QStringLiteral("fileError")) == nullptr);
    const QByteArray cli = cliCapture({QStringLiteral("--seed"), QStringLiteral("5")});
    QVERIFY(cli.size() > 1000);
    QVERIFY(readFile(mine) == cli);
    // No file left beside it.
    QCOMPARE(QDir(directory_->path()).entryList({QStringLiteral("window.pcap*")}).size(), 1);
  }

  // Rated with the run's buffer and codec and its fastest packet's delay,
  // the capture shows the run's own twelve texts, and the plot view its packets.
  void ratingTheExportShowsTheRunsFields() {
    window_->reseed(5);
    window_->form().run();
    const Fields run = fields();
    const linkwright::RunRecord* record = window_->session().lastGoodRun();
    QVERIFY(record != nullptr);
    double fastest = 1e9;
    std::int64_t runPlayed = 0;
    for (const linkwright::PacketPoint& packet : record->packets()) {
      if (packet.fate != linkwright::PacketFate::kLost) fastest = std::min(fastest, packet.delayMs);
      runPlayed += packet.fate == linkwright::PacketFate::kPlayed ? 1 : 0;
    }
    const auto runPackets = static_cast<qsizetype>(record->packets().size());
    const double codecAndBufferMs = 20 + 40;  // the opening G.711PLC and 40 ms buffer
    const QString file = path("call.pcap");
    QVERIFY(commands().exportCapture(file));
    window_->form().run();  // another run's texts, for the capture to replace
    QVERIFY(fields() != run);

    QVERIFY(commands().rateCapture(file, fastest - codecAndBufferMs));
    QVERIFY(window_->findChild<QMessageBox*>(QStringLiteral("captureError")) == nullptr);
    QCOMPARE(fields(), run);
    QVERIFY(!window_->form().isStale());
    const QString text = commands().captureText();
    QVERIFY2(text.startsWith(QStringLiteral(
                 "Capture call.pcap, stream 192.0.2.10:16384 > 198.51.100.20:5004 SSRC "
                 "0x4c570001 PT 0, rated as G.711PLC with the 40mS buffer")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Packets: expected 2055, received 2055, lost 0, "
                                          "duplicated 0, out of order 0.")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Standard rating (G.107): R ")));
    // The status bar's result place names the capture, and neither a menu's
    // status tip nor a passing message takes it or the packet log's place.
    auto* result = window_->findChild<QLabel*>(QStringLiteral("runStatus"));
    auto* log = window_->findChild<QLabel*>(QStringLiteral("logStatus"));
    const QString rated = result->text();
    QVERIFY2(rated.startsWith(QStringLiteral("Rated ")) &&
                 rated.endsWith(QStringLiteral(" of call.pcap")),
             qPrintable(rated));
    QStatusTipEvent menuTip{QString()};
    QApplication::sendEvent(window_.get(), &menuTip);
    window_->statusBar()->showMessage(QStringLiteral("passing"));
    QCOMPARE(result->text(), rated);
    QVERIFY(result->isVisible());
    QVERIFY(log->isVisible());
    // The plot view: the capture's packets under its figures.
    auto* caption = window_->plotView().findChild<QLabel*>(QStringLiteral("plotViewCaption"));
    QVERIFY(caption != nullptr);
    QCOMPARE(caption->text().left(text.size()), text);
    auto* played = qobject_cast<QXYSeries*>(window_->plotView().delayChart().series().value(0));
    auto* runningR = qobject_cast<QXYSeries*>(window_->plotView().qualityChart().series().value(0));
    QVERIFY(played != nullptr && runningR != nullptr);
    QCOMPARE(played->count(), static_cast<qsizetype>(runPlayed));
    QCOMPARE(runningR->count(), runPackets);
    QVERIFY(window_->form().delayBudget().delay().has_value());
    QVERIFY(window_->form().delayBudget().delay()->playedPackets > 2000);
  }

  // Files that are no capture, or hold no stream: a box names the file once,
  // and what is shown stays as it was.
  void aFileThatCannotBeRatedChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    QTest::newRow("text") << QByteArray("figure\tunit\n")
                          << QStringLiteral("is not a packet capture");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("is not a packet capture");
    // A pcap header (microseconds, Ethernet) and no packet.
    QTest::newRow("no stream") << QByteArray::fromHex(
                                      "d4c3b2a1020004000000000000000000ffff000001000000")
                               << QStringLiteral("no RTP stream among 0 UDP packets");
  }
  void aFileThatCannotBeRatedChangesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    window_->form().run();
    const Fields before = fields();
    const QString file = path("bad.pcap");
    QVERIFY(writeFile(file, bytes));
    QVERIFY(!commands().rateCapture(file));
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("captureError"));
    QVERIFY(box != nullptr);
    QVERIFY2(box->text().contains(says), qPrintable(box->text()));
    QCOMPARE(box->text().count(file), 1);
    QCOMPARE(fields(), before);
    QVERIFY(commands().captureText().isEmpty());
  }

  // A capture cut short is rated up to the cut, and the box says so.
  void aTruncatedCaptureIsRatedUpToTheCut() {
    window_->form().run();
    const QString whole = path("whole.pcap");
    QVERIFY(commands().exportCapture(whole));
    const QByteArray bytes = readFile(whole);
    const QString cut = path("cut.pcap");
    QVERIFY(writeFile(cut, bytes.left(bytes.size() / 2 + 7)));
    const Fields before = fields();
    QVERIFY(commands().rateCapture(cut));
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("captureError"));
    QVERIFY(box != nullptr);
    QVERIFY2(box->text().contains(QStringLiteral(" is cut short after ")), qPrintable(box->text()));
    QCOMPARE(box->text().count(cut), 1);
    QVERIFY(fields() != before);
    QVERIFY(commands().captureText().contains(QStringLiteral("Note: ") + cut));
  }

  void exportWithoutAGoodRunSaysSo() {
    const QString file = path("none.pcap");
    QVERIFY(!commands().exportCapture(file));
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("fileError"));
    QVERIFY(box != nullptr);
    QCOMPARE(box->text(),
             QStringLiteral("There is no run to export as a capture before a run has ended."));
    QVERIFY(!QFile::exists(file));
    auto* action = window_->findChild<QAction*>(QStringLiteral("exportCaptureAction"));
    QVERIFY(action != nullptr);
  }

  // A place that cannot be written is named once, and nothing is left there.
  void exportToAMissingFolderNamesTheFile() {
    window_->form().run();
    const QString file = path("missing/run.pcap");
    QVERIFY(!commands().exportCapture(file));
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("fileError"));
    QVERIFY(box != nullptr);
    QCOMPARE(box->text().count(file), 1);
    QVERIFY(!QFile::exists(file));
  }

 private:
  linkwright::CaptureCommands& commands() {
    return window_->captureCommands();
  }
  QString path(const char* name) const {
    return directory_->filePath(QLatin1String(name));
  }

  Fields fields() {
    Fields texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string_view key = linkwright::fieldFigures()[i].key;
      texts[i] = window_->form()
                     .findChild<QLineEdit*>(
                         QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())))
                     ->text();
    }
    return texts;
  }

  std::pair<int, QByteArray> cli(const QStringList& arguments) {
#ifdef LINKWRIGHT_CLI_PATH
    QProcess process;
    process.setWorkingDirectory(directory_->path());
    process.start(QStringLiteral(LINKWRIGHT_CLI_PATH), arguments);
    if (!process.waitForFinished(60000)) return {-1, {}};
    return {process.exitCode(), process.readAllStandardOutput()};
#else
    Q_UNUSED(arguments);
    return {-1, {}};
#endif
  }

  // The command line's --pcap for these arguments.
  QByteArray cliCapture(QStringList arguments) {
    const QString file = path("cli.pcap");
    arguments << QStringLiteral("--log") << QStringLiteral("none") << QStringLiteral("--pcap")
              << file;
    if (cli(arguments).first != 0) return "<failed>";
    return readFile(file);
  }

};

QTEST_MAIN(CaptureCommandsTest)
#include "capture_commands_test.moc"
