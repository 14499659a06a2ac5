#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <memory>

#include "support/device_node.h"
#include "support/unwritable_directory.h"
#include "window_fixture.h"

// logfile.dat that cannot be created or written, from the window: the run
// stops with the file error in the message box, the result fields keep the
// last good run, and once the fault is gone the next run succeeds.
class FileFaultsTest : public QObject, linkwright::testing::WindowFixture {
  Q_OBJECT

 private:
  std::unique_ptr<linkwright::testing::UnwritableDirectory> unwritable_;
  std::unique_ptr<linkwright::testing::DeviceNode> full_;

  // Makes the fault where the next run writes its log; returns what undoes
  // it, or nothing when the machine cannot give the fault (why in `whyNot`).
  std::function<bool()> layOut(const QString& fault, std::string& whyNot) {
    const QString logPath = directory().filePath(QStringLiteral("logfile.dat"));
    QFile::remove(logPath);
    if (fault == QStringLiteral("read-only directory")) {
      unwritable_ = std::make_unique<linkwright::testing::UnwritableDirectory>(
          directory().path().toStdString());
      if (!unwritable_->path()) {
        whyNot = unwritable_->whyNot();
        return {};
      }
      QDir::setCurrent(QString::fromStdString(unwritable_->path()->string()));
      return [this] {
        unwritable_.reset();
        return QDir::setCurrent(directory().path());
      };
    }
    if (fault == QStringLiteral("log is a directory")) {
      QDir().mkdir(logPath);
      return [logPath] { return QDir().rmdir(logPath); };
    }
    full_ = std::make_unique<linkwright::testing::DeviceNode>(
        directory().path().toStdString(), "full", linkwright::testing::DeviceKind::kFull);
    if (!full_->path()) {
      whyNot = full_->whyNot();
      return {};
    }
    QFile::link(QString::fromStdString(full_->path()->string()), logPath);
    return [logPath] { return QFile::remove(logPath); };
  }

 private slots:
  void init() { open(); }
  void cleanup() { close(); }

  void aLogFaultIsSaidAndTheRunStands_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only directory") << "read-only directory"
                                         << "Permission denied";
    QTest::newRow("log is a directory") << "log is a directory"
                                        << "Is a directory";
    // The log is written at its close, after the results are known.
    QTest::newRow("full disk") << "full disk"
                               << "No space left on device";
  }
  void aLogFaultIsSaidAndTheRunStands() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    pressRun();
    QCOMPARE(lineCount(log()), qsizetype(2055));
    const auto before = fields();

    std::string whyNot;
    const std::function<bool()> undo = layOut(fault, whyNot);
    if (!undo) QSKIP(qPrintable(QString::fromStdString(whyNot)));
    pressRun();
    QCOMPARE(takeErrorMessage(), "File error: cannot write \"logfile.dat\": " + reason);
    // The run stands without its log.
    QVERIFY(fields() != before);
    for (const QString& text : fields()) QVERIFY(!text.isEmpty());
    QVERIFY(window().isEnabled());

    QVERIFY(undo());
    pressRun();
    QCOMPARE(window().findChild<QMessageBox*>(QStringLiteral("runError")), nullptr);
    QCOMPARE(lineCount(log()), qsizetype(2055));
    for (const QString& text : fields()) QVERIFY(!text.isEmpty());
  }

  // A text far longer than a message box can show is cut in the message.
  void longTextStaysReadable() {
    auto* occupancy = control<QLineEdit>(QStringLiteral("LocalLanOccup"));
    occupancy->setText(QString(100'000, QLatin1Char('x')));
    pressRun();
    const QString message = takeErrorMessage();
    const QString start = "Type mismatch: Local LAN occupancy (LocalLanOccup) is not a number: \"" +
                          QString(60, QLatin1Char('x')) + "...\" (";
    QVERIFY2(message.startsWith(start), qPrintable(message.left(200)));
    QVERIFY2(message.endsWith(QStringLiteral(" characters)")), qPrintable(message.right(100)));
    QVERIFY(message.size() < start.size() + 30);
  }
};

QTEST_MAIN(FileFaultsTest)
#include "file_faults_test.moc"
