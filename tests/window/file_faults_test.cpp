#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <functional>

#include "engine/random_source.h"
#include "metrics/result_fields.h"
#include "window/main_window.h"

using linkwright::MainWindow;

// logfile.dat that cannot be created or written, from the window: the run
// stops with the file error in the message box, the result fields keep the
// last good run, and once the fault is gone the next run succeeds.
class FileFaultsTest : public QObject {
  Q_OBJECT

 private:
  QString startDirectory_;
  std::unique_ptr<QTemporaryDir> directory_;
  std::unique_ptr<linkwright::RandomSource> random_;
  std::unique_ptr<MainWindow> window_;

  template <typename T>
  T* control(const QString& name) {
    T* found = window_->findChild<T*>(name);
    if (found == nullptr) qFatal("no control %s", qPrintable(name));
    return found;
  }
  void pressRun() { QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton); }

  std::array<QString, linkwright::kResultFieldCount> fields() {
    std::array<QString, linkwright::kResultFieldCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      texts[i] =
          control<QLineEdit>(QString::fromLatin1(linkwright::kResultFieldNames[i].data()))->text();
    }
    return texts;
  }

  static qsizetype logLines() {
    QFile file(QStringLiteral("logfile.dat"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return file.readAll().count("\r\n");
  }

  // The message of the error box the last run opened; closes the box.
  QString takeErrorMessage() {
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("runError"));
    if (box == nullptr) return QStringLiteral("<no message box>");
    const QString text = box->text();
    if (!box->isVisible()) return QStringLiteral("<hidden message box>");
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return text;
  }

  // Makes the fault where the next run writes its log; returns what undoes it.
  std::function<bool()> layOut(const QString& fault) {
    const QString log = directory_->filePath(QStringLiteral("logfile.dat"));
    QFile::remove(log);
    if (fault == QStringLiteral("read-only directory")) {
      // Root writes into a directory whatever its mode, but not into sysfs.
      if (geteuid() == 0) {
        QDir::setCurrent(QStringLiteral("/sys"));
        return [this] { return QDir::setCurrent(directory_->path()); };
      }
      const QString path = directory_->path();
      QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
      return [path] {
        return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      };
    }
    if (fault == QStringLiteral("log is a directory")) {
      QDir().mkdir(log);
      return [log] { return QDir().rmdir(log); };
    }
    QFile::link(QStringLiteral("/dev/full"), log);
    return [log] { return QFile::remove(log); };
  }

 private slots:
  void initTestCase() { startDirectory_ = QDir::currentPath(); }
  void init() {
    QLocale::setDefault(QLocale::c());
    directory_ = std::make_unique<QTemporaryDir>();
    QVERIFY(directory_->isValid());
    QVERIFY(QDir::setCurrent(directory_->path()));
    random_ = std::make_unique<linkwright::RandomSource>();
    window_ = std::make_unique<MainWindow>(*random_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() {
    window_.reset();
    QVERIFY(QDir::setCurrent(startDirectory_));
    QFile::setPermissions(directory_->path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    directory_.reset();
  }

  void faultStopsTheRunAndTheWindowGoesOn_data() {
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
  void faultStopsTheRunAndTheWindowGoesOn() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    pressRun();
    QCOMPARE(logLines(), qsizetype(2055));
    const auto before = fields();

    const std::function<bool()> undo = layOut(fault);
    pressRun();
    QCOMPARE(takeErrorMessage(), "File error: cannot write \"logfile.dat\": " + reason);
    QVERIFY(fields() == before);  // no result of a run that did not end
    QVERIFY(window_->isEnabled());

    QVERIFY(undo());
    pressRun();
    QCOMPARE(window_->findChild<QMessageBox*>(QStringLiteral("runError")), nullptr);
    QCOMPARE(logLines(), qsizetype(2055));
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
