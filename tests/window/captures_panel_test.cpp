// The Captures panel: every stream of a capture listed, both directions of a
// call together, each rated or not with the reason; a stream shown as the
// command line's --rate --json rates it.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/random_source.h"
#include "main_window_fixture.h"
#include "run/figure_catalogue.h"
#include "support/capture_fixture.h"
#include "window/capture_commands.h"
#include "window/classic_form.h"
#include "window/delay_budget_panel.h"
#include "window/main_window.h"

using linkwright::MainWindow;
using linkwright::testing::FixtureFrame;
using linkwright::testing::FixtureLink;
using linkwright::testing::FixturePacket;

namespace {

using Fields = std::array<QString, linkwright::kResultFieldCount>;

// The first arrival time, in nanoseconds, that every packet of the fixture is offset from.
constexpr std::int64_t kStartNs = 1'700'000'000'000'000'000;
// Nanoseconds in a millisecond, so the offsets below read in milliseconds.
constexpr std::int64_t kMsNs = 1'000'000;

// A call both ways and a video stream beside it, in the file in the order
// caller, video, answer: the caller's stream loses two packets and arrives
// with 4 ms of jitter every other packet; the answer is steady; the video
// has no constants to rate it with.
void writeCallAndVideo(const QString& path) {
  std::vector<FixturePacket> packets;
  // Each stream's packets are built in turn; the sort further down interleaves them by arrival.
  for (int i = 0; i < 100; ++i) {
    // Packets 50 and 51 are never sent, giving the 98 received and 2 lost (2.0 % of 100) that the
    // caller's row expects.
    if (i == 50 || i == 51) continue;
    FixturePacket caller;
    // Odd packets arrive 4 ms late (packet 1 at 24 ms rather than 20 ms), the unevenness the
    // caller's row is expected to show as 4.0 ms of jitter.
    caller.arrivalNs = kStartNs + i * 20 * kMsNs + (i % 2 == 1 ? 4 * kMsNs : 0);
    caller.sequence = static_cast<std::uint16_t>(100 + i);
    // The timestamp steps 160 per packet, 20 ms at PCMU's 8000 Hz clock, matching the arrival
    // spacing and the 20.0 ms interval the row expects.
    caller.rtpTimestamp = static_cast<std::uint32_t>(1000 + 160 * i);
    packets.push_back(caller);
  }
  for (int i = 0; i < 100; ++i) {
    FixturePacket answer;
    // The answer starts 2 ms after the caller and keeps exact 20 ms spacing with no gaps, so its
    // row expects 0.0 ms jitter and nothing lost.
    answer.arrivalNs = kStartNs + 2 * kMsNs + i * 20 * kMsNs;
    answer.sequence = static_cast<std::uint16_t>(5000 + i);
    answer.rtpTimestamp = static_cast<std::uint32_t>(9000 + 160 * i);
    answer.ssrc = 0x55667788;
    // These ports reverse the caller's 7000 → 7002 that the expected rows show, so both directions
    // of the call sit together as call 1.
    answer.sourcePort = 7002;
    answer.destinationPort = 7000;
    answer.answer = true;
    packets.push_back(answer);
  }
  for (int i = 0; i < 50; ++i) {
    FixturePacket video;
    // The video's first packet lands at 1 ms, between the caller's at 0 ms and the answer's at 2
    // ms, which gives the file order caller, video, answer.
    video.arrivalNs = kStartNs + 1 * kMsNs + i * 40 * kMsNs;
    video.sequence = static_cast<std::uint16_t>(700 + i);
    // A step of 3600 per 40 ms is the 90 kHz video clock, shown in the list as a 40.0 ms interval.
    video.rtpTimestamp = static_cast<std::uint32_t>(3600 * i);
    video.ssrc = 0x99aabbcc;
    // Payload type 34 is H263 in the static RTP table; the panel is expected to list it but not
    // rate it.
    video.payloadType = 34;
    video.sourcePort = 7004;
    video.destinationPort = 7006;
    packets.push_back(video);
  }
  // No two arrival times coincide (caller at 20i or 20i+4 ms, answer at 20i+2, video at 40i+1), so
  // even this unstable sort yields a single order.
  std::sort(packets.begin(), packets.end(), [](const FixturePacket& a, const FixturePacket& b) {
    return a.arrivalNs < b.arrivalNs;
  });
  // Each packet becomes one Ethernet frame stamped with its arrival time, and the frames are
  // written as a capture file at the given path.
  std::vector<FixtureFrame> frames;
  for (const FixturePacket& packet : packets) {
    frames.push_back(
        {packet.arrivalNs, linkwright::testing::rtpFrame(packet, FixtureLink::kEthernet)});
  }
  linkwright::testing::writeFixtureCapture(path.toStdString(), FixtureLink::kEthernet, frames);
}

}  // namespace

// Each test opens a fresh main window through the fixture and writes a new call capture into its
// temporary folder before it runs.
class CapturesPanelTest : public QObject, public linkwright::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Test mode points Qt's standard paths at test locations, and the organisation and application
    // names give this test its own QSettings store.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("LinkwrightTest"));
    QCoreApplication::setApplicationName(QStringLiteral("captures_panel_test"));
  }

  void init() {
    openMainWindow();
    capture_ = directory_->filePath(QStringLiteral("call.pcap"));
    // Rewritten for every test, so no test depends on what an earlier one did to the file.
    writeCallAndVideo(capture_);
  }

  void cleanup() { closeMainWindow(); }

  // Every stream on a row of its own, the answer beside its caller, each
  // cell's text whole; nothing is shown as a run before a stream is chosen.
  void listsEveryStreamWithBothDirectionsTogether() {
    // A run first fills the twelve result texts, so the check at the end can show that only
    // listing streams leaves them untouched.
    window_->form().run();
    const Fields before = fields();
    QVERIFY(commands().rateCapture(capture_));
    QVERIFY(window_->findChild<QMessageBox*>(QStringLiteral("captureError")) == nullptr);
    auto* dock = window_->findChild<QDockWidget*>(QStringLiteral("capturesDock"));
    QVERIFY(dock->isVisible());
    // Docked, or floating where there is no room beside the form: on the
    // screen either way.
    const QRect available = window_->screen()->availableGeometry();
    // A floating dock is checked by its own geometry, a docked one through the window's.
    QVERIFY(available.contains(dock->isFloating() ? dock->geometry() : window_->geometry()));
    QTableWidget& list = table();
    QCOMPARE(list.rowCount(), 3);
    QCOMPARE(header(list),
             QStringList({"Call", "Stream", "SSRC", "Encoding", "Interval", "Received", "Lost",
                          "Discarded", "Jitter", "MOS-CQ", "MOS (G.107)", "Rated as"}));
    // Rows follow the file's stream order; the caller's Lost cell reads 2 of its 100 sequence
    // numbers as 2.0 %.
    QCOMPARE(row(list, 0), QStringList({"1", "192.0.2.1:7000 → 198.51.100.2:7002", "0x11223344",
                                        "PCMU", "20.0 ms", "98", "2 (2.0 %)", "0 (0 %)", "4.0 ms",
                                        "4.10", "4.17", "G.711PLC"}));
    QCOMPARE(row(list, 1), QStringList({"1", "198.51.100.2:7002 → 192.0.2.1:7000", "0x55667788",
                                        "PCMU", "20.0 ms", "100", "0 (0 %)", "0 (0 %)", "0.0 ms",
                                        "4.22", "4.37", "G.711PLC"}));
    // The video has no MOS or Discarded figures, so those cells are empty rather than zero.
    QCOMPARE(row(list, 2), QStringList({"2", "192.0.2.1:7004 → 198.51.100.2:7006", "0x99aabbcc",
                                        "H263", "40.0 ms", "50", "0 (0 %)", "", "0.0 ms", "", "",
                                        "not rated: video (H263)"}));
    // The tooltip gives the stream in the ">" form with its SSRC and payload type, the same form
    // the status bar uses.
    QCOMPARE(list.item(0, 1)->toolTip(),
             QStringLiteral("192.0.2.1:7000 > 198.51.100.2:7002 SSRC 0x11223344 PT 0"));
    const QString heading = window_->findChild<QLabel*>(QStringLiteral("capturesHeading"))->text();
    // Base delay is 0 ms because rateCapture was called here without one.
    QCOMPARE(heading, QStringLiteral("call.pcap: 3 RTP streams, 2 rated with the 40mS buffer, "
                                     "base delay 0 ms. Double-click a stream to show it."));
    // Each text whole in its column: no "0x1122…".
    for (int r = 0; r < list.rowCount(); ++r) {
      // The last column, "Rated as", is left out of the width check.
      for (int column = 0; column < list.columnCount() - 1; ++column) {
        const QString text = list.item(r, column)->text();
        QVERIFY2(list.fontMetrics().horizontalAdvance(text) < list.columnWidth(column),
                 qPrintable(text));
      }
    }
    QCOMPARE(fields(), before);
  }

  // By value, not by text: 50 before 98 before 100; by call, the pairs
  // come back together in their order.
  void columnsSortByValue() {
    QVERIFY(commands().rateCapture(capture_));
    QTableWidget& list = table();
    // Column 5 is Received; a text sort would put "100" before "50".
    list.sortByColumn(5, Qt::AscendingOrder);
    QCOMPARE(column(list, 5), QStringList({"50", "98", "100"}));
    // Column 8 is Jitter; descending puts the caller's 4.0 ms ahead of the two 0.0 ms streams.
    list.sortByColumn(8, Qt::DescendingOrder);
    QCOMPARE(column(list, 8).first(), QStringLiteral("4.0 ms"));
    // Sorting by Call must bring the caller back ahead of its answer and leave the video last,
    // which the SSRC column shows.
    list.sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(column(list, 2), QStringList({"0x11223344", "0x55667788", "0x99aabbcc"}));
  }

  // Under a locale that writes decimal commas the panel does too, and still
  // sorts by value.
  void numbersFollowTheLocalesSeparator() {
    // A German default locale writes decimal commas, which every number below is expected to
    // follow.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The second argument is the base delay, 2.5 ms, shown in the heading as "2,5".
    QVERIFY(commands().rateCapture(capture_, 2.5));
    QTableWidget& list = table();
    const QStringList caller = row(list, 0);
    // Columns 4 to 10: Interval through MOS (G.107).
    QCOMPARE(caller.mid(4, 7),
             QStringList({"20,0 ms", "98", "2 (2,0 %)", "0 (0 %)", "4,0 ms", "4,10", "4,17"}));
    QVERIFY(window_->findChild<QLabel*>(QStringLiteral("capturesHeading"))
                ->text()
                .contains(QStringLiteral("base delay 2,5 ms")));
    // Column 9 is MOS-CQ; the video's empty cell sorts after both numbers.
    list.sortByColumn(9, Qt::AscendingOrder);
    QCOMPARE(column(list, 9), QStringList({"4,10", "4,22", ""}));
  }

  // A double-click shows the answer's stream as --rate --json rates it:
  // its twelve texts, its plots and its delay budget.
  void doubleClickShowsTheStreamAsTheCommandLineRatesIt() {
#ifndef LINKWRIGHT_CLI_PATH
    QSKIP("no command line built to compare the rating with");
#else
    // Runs the command line on the same capture and collects its JSON output.
    QProcess cli;
    cli.start(QStringLiteral(LINKWRIGHT_CLI_PATH),
              {QStringLiteral("--rate"), capture_, QStringLiteral("--json")});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    const QList<QByteArray> lines = cli.readAllStandardOutput().trimmed().split('\n');
    // One line is expected per stream; the second must be the answer's, which the SSRC check
    // confirms.
    QCOMPARE(lines.size(), 3);
    const nlohmann::json answer = nlohmann::json::parse(lines[1].toStdString());
    QCOMPARE(answer["stream"]["ssrc"].get<long long>(), 0x55667788LL);
    Fields expected;
    // Expected texts are taken in fieldFigures order by key, the same order fields() reads the
    // form in.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      expected[i] = QString::fromStdString(
          answer["fields"][std::string(linkwright::fieldFigures()[i].key)].get<std::string>());
    }

    QVERIFY(commands().rateCapture(capture_));
    QTableWidget& list = table();
    // The list's MOS-CQ cell must equal the command line's figure written with two decimals.
    QCOMPARE(list.item(1, 9)->text(),
             QString::number(answer["figures"]["mosCq"].get<double>(), 'f', 2));
    // Row 1 is the answer, matching the JSON line picked above.
    doubleClick(list, 1);
    QCOMPARE(fields(), expected);
    QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("runStatus"))->text(),
             QStringLiteral("Rated 198.51.100.2:7002 > 192.0.2.1:7000 SSRC 0x55667788 PT 0 "
                            "of call.pcap"));
    QVERIFY(window_->findChild<QDockWidget*>(QStringLiteral("plotView"))->isVisible());
    QVERIFY(window_->form().delayBudget().isVisible());
    QVERIFY(window_->form().delayBudget().delay().has_value());
    // The delay budget's played count must match the command line's for the same stream.
    QCOMPARE(window_->form().delayBudget().delay()->playedPackets,
             answer["played"].get<std::int64_t>());
    QVERIFY(commands().captureText().contains(QStringLiteral("stream 198.51.100.2:7002")));

    // Return on the caller's row shows the caller.
    list.setCurrentCell(0, 1);
    QTest::keyClick(list.viewport(), Qt::Key_Return);
    QVERIFY2(window_->findChild<QLabel*>(QStringLiteral("runStatus"))
                 ->text()
                 .startsWith(QStringLiteral("Rated 192.0.2.1:7000 > 198.51.100.2:7002")),
             qPrintable(window_->findChild<QLabel*>(QStringLiteral("runStatus"))->text()));
    // The caller's texts replace the answer's, so they no longer match.
    QVERIFY(fields() != expected);
#endif
  }

  // The video says why in the status bar, and what is shown stays.
  void aStreamNotRatedSaysWhyAndChangesNothing() {
    window_->form().run();
    const Fields before = fields();
    // The caption before rating, to show a video stream does not replace it.
    const QString caption = commands().captureText();
    QVERIFY(commands().rateCapture(capture_));
    QTableWidget& list = table();
    // Row 2 is the video, which has no rating to show.
    doubleClick(list, 2);
    QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("runStatus"))->text(),
             QStringLiteral("192.0.2.1:7004 > 198.51.100.2:7006 SSRC 0x99aabbcc PT 34 of "
                            "call.pcap is not rated: video (H263)"));
    QCOMPARE(fields(), before);
    QCOMPARE(commands().captureText(), caption);
    // The plot view stays hidden because nothing was shown.
    QVERIFY(!window_->findChild<QDockWidget*>(QStringLiteral("plotView"))->isVisible());
  }

  // Through the menu: a file that cannot be read is said at once and
  // nothing more is asked; a good one asks its base delay, then lists.
  void theFileIsCheckedBeforeTheBaseDelayIsAsked_data() {
    QTest::addColumn<QByteArray>("bytes");
    // A non-empty "says" marks a file expected to be refused, and the text its box must contain.
    QTest::addColumn<QString>("says");  // empty: the file is good
    QTest::newRow("text") << QByteArray("figure\tunit\n")
                          << QStringLiteral("is not a packet capture");
    QTest::newRow("no stream") << QByteArray::fromHex(
                                      "d4c3b2a1020004000000000000000000ffff000001000000")
                               << QStringLiteral("no RTP stream among 0 UDP packets");
    // The good row's bytes are unused: the test rates the capture written in init().
    QTest::newRow("a call") << QByteArray() << QString();
  }
  void theFileIsCheckedBeforeTheBaseDelayIsAsked() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    QString file = capture_;
    if (!says.isEmpty()) {
      file = directory_->filePath(QStringLiteral("bad.pcap"));
      QFile out(file);
      QVERIFY(out.open(QIODevice::WriteOnly));
      QCOMPARE(out.write(bytes), bytes.size());
      out.close();
    }
    // The test then finds each dialog by object name, so it must already be a child of the window
    // once trigger and accept return.
    window_->findChild<QAction*>(QStringLiteral("rateCaptureAction"))->trigger();
    auto* choose = window_->findChild<QFileDialog*>(QStringLiteral("rateCaptureFileDialog"));
    QVERIFY(choose != nullptr);
    choose->selectFile(file);
    static_cast<QDialog*>(choose)->accept();  // protected in QFileDialog, public in QDialog
    // Looked up straight after the file is chosen: it must be absent for a refused file and
    // waiting for a good one.
    auto* ask = window_->findChild<QInputDialog*>(QStringLiteral("baseDelayDialog"));
    if (!says.isEmpty()) {
      auto* box = window_->findChild<QMessageBox*>(QStringLiteral("captureError"));
      QVERIFY(box != nullptr);
      QVERIFY2(box->text().contains(says), qPrintable(box->text()));
      QCOMPARE(box->text().count(file), 1);
      QVERIFY(ask == nullptr);
      // A refused file lists nothing in the panel.
      QCOMPARE(table().rowCount(), 0);
      return;
    }
    QVERIFY(window_->findChild<QMessageBox*>(QStringLiteral("captureError")) == nullptr);
    QVERIFY(ask != nullptr);
    // Nothing is listed until the base delay is given.
    QCOMPARE(table().rowCount(), 0);
    ask->setDoubleValue(2.5);
    ask->accept();
    QCOMPARE(table().rowCount(), 3);
    QVERIFY2(window_->findChild<QLabel*>(QStringLiteral("capturesHeading"))
                 ->text()
                 .contains(QStringLiteral("base delay 2.5 ms")),
             qPrintable(window_->findChild<QLabel*>(QStringLiteral("capturesHeading"))->text()));
  }

 private:
  linkwright::CaptureCommands& commands() {
    return window_->captureCommands();
  }

  QTableWidget& table() {
    // A missing list stops the whole test run, since a reference cannot be null.
    auto* found = window_->findChild<QTableWidget*>(QStringLiteral("captureStreams"));
    if (found == nullptr) qFatal("no stream list");
    return *found;
  }

  // A double-click as a user makes it: the first click's press and
  // release, then the second's.
  static void doubleClick(QTableWidget& list, int r) {
    // The click lands on the centre of the Stream cell of the chosen row.
    const QPoint at = list.visualItemRect(list.item(r, 1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
  }

  // header, row and column collect cell texts left to right or top to bottom.
  static QStringList header(const QTableWidget& list) {
    QStringList texts;
    for (int c = 0; c < list.columnCount(); ++c) texts << list.horizontalHeaderItem(c)->text();
    return texts;
  }
  static QStringList row(const QTableWidget& list, int r) {
    QStringList texts;
    for (int c = 0; c < list.columnCount(); ++c) texts << list.item(r, c)->text();
    return texts;
  }
  static QStringList column(const QTableWidget& list, int c) {
    QStringList texts;
    for (int r = 0; r < list.rowCount(); ++r) texts << list.item(r, c)->text();
    return texts;
  }

  // Reads each result text from the form's line edit whose object name is that figure's key, in
  // fieldFigures order.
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

  // The fixture capture's path for the current test, set in init().
  QString capture_;
};

QTEST_MAIN(CapturesPanelTest)
#include "captures_panel_test.moc"
