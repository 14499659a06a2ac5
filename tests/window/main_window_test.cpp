/*
 * Drives the main window through its form, menus, status bar, dock panels and message boxes,
 * checking runs, saved scenarios, exports, the packet log and long work done on workers. Each test
 * starts from MainWindowFixture's first-start window in a temporary directory and finds controls
 * by object name. Run results are read through the window's session(). Several tests compare bytes
 * with the seed-42 conformance vector files or, when LINKWRIGHT_CLI_PATH is defined, with the
 * command line's output for the same seed. takeBox() and closePopupsAndBoxes() read and close
 * boxes, and they flush deferred deletes so a later findChild does not find an old box.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <QWheelEvent>
#include <QXYSeries>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/random_source.h"
#include "gui_stall_probe.h"
#include "main_window_fixture.h"
#include "output/canvas_geometry.h"
#include "output/field_texts.h"
#include "output/null_canvas.h"
#include "run/figure_catalogue.h"
#include "scenario/catalogue.h"
#include "support/unwritable_directory.h"
#include "window/canvas_view.h"
#include "window/classic_form.h"
#include "window/delay_budget_panel.h"
#include "window/list_box.h"
#include "window/main_window.h"
#include "window/plot_view.h"
#include "window/run_record.h"
#include "window/status_texts.h"
#include "window/study_panel.h"
#include "window/window_session.h"

// Lets Scenario values stand in QTest data columns, which QTest::addColumn and QFETCH need for a
// type Qt does not already know.
Q_DECLARE_METATYPE(linkwright::Scenario)

using linkwright::ClassicForm;
using linkwright::ListBox;
using linkwright::ListSetting;
using linkwright::MainWindow;
using linkwright::Scenario;

namespace {

// Returns "<missing>" rather than an empty array when the file cannot be opened, so an absent file
// shows in a failed comparison and can be told apart from an empty one.
QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return file.readAll();
}

// One line (from 0) of a file of the seed-42 conformance vector, newline included.
QByteArray vectorLine(const char* file, int line) {
  // LINKWRIGHT_TEST_DATA_DIR must be a string literal, since it is joined to the rest of the path
  // by literal concatenation.
  const QByteArray text = readFile(
      QStringLiteral(LINKWRIGHT_TEST_DATA_DIR "/vectors/opening-values-seed-42-two-runs/") +
      QLatin1String(file));
  // split() drops the newline that ended each line, so it is put back. value() gives an empty
  // array for a line past the end, which makes the result just "\n".
  return text.split('\n').value(line) + '\n';
}

}  // namespace

class MainWindowTest : public QObject, public linkwright::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The organisation and application names set here name the settings store that the fixture's
    // QSettings().clear() empties; test mode sends QStandardPaths lookups to test locations.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("LinkwrightTest"));
    QCoreApplication::setApplicationName(QStringLiteral("main_window_test"));
  }

  void init() {
    openMainWindow();
  }

  void cleanup() { closeMainWindow(); }

  // While a run is made on its worker the window answers, with Run, Run
  // Several and Seed off; closing it then waits for the run, whose log is
  // whole.
  void closingDuringARunWaitsForIt() {
    bool closed = false;
    bool runsWereOff = false;
    // The probe ticks on the GUI thread while form().run() is under way. At the first tick that
    // finds the session running, it records whether Run, Run Several, Seed and Command1 were all
    // off, then closes the window. `closed` stops later ticks from checking again.
    linkwright::testing::GuiStallProbe probe([&] {
      if (closed || !session().isRunning()) return;
      runsWereOff = true;
      for (const char* name : {"runAction", "runSeveralAction", "seedAction"}) {
        runsWereOff =
            runsWereOff && !window_->findChild<QAction*>(QLatin1String(name))->isEnabled();
      }
      runsWereOff =
          runsWereOff && !form().findChild<QPushButton*>(QStringLiteral("Command1"))->isEnabled();
      closed = window_->close();
    });
    probe.start();
    // run() must keep handling events while the run goes on, or no tick could land during it and
    // `closed` would stay false.
    form().run();
    probe.stop();
    QVERIFY(closed);
    QVERIFY(runsWereOff);
    QVERIFY(!window_->isVisible());
    QVERIFY(!session().isBusy());
    QVERIFY(form().findChild<QPushButton*>(QStringLiteral("Command1"))->isEnabled());
    QCOMPARE(session().runNumber(), 1);
    QFile log(QStringLiteral("logfile.dat"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Run number 1 with 2,055 CRLF line ends shows the close let the run finish and write its
    // whole log instead of dropping it.
    QCOMPARE(log.readAll().count("\r\n"), 2055);
  }

  void saveThenOpenGivesTheSameScenario_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::newRow("opening values") << Scenario{};
    Scenario changed;
    changed.localLanOccupancyPct = "37.5";
    changed.localAccessQos = true;
    changed.remoteMtu500 = true;
    changed.remoteMtu1500 = false;
    changed.codec = ListSetting::entry(linkwright::kCodecs, 2);
    changed.coreDelayMs = "12abc";
    changed.zoom = 7;
    QTest::newRow("changed, with an odd text") << changed;
    Scenario typed;
    typed.jitterBuffer = ListSetting::typed("huge");
    QTest::newRow("typed list text") << typed;
  }
  void saveThenOpenGivesTheSameScenario() {
    QFETCH(Scenario, scenario);
    const QString path = directory_->filePath(QStringLiteral("saved.json"));
    // Each row is set into the form and saved, wiped by New (checked equal to the default
    // Scenario), then reopened. Equality with the row means every field round-trips unchanged, the
    // odd text "12abc" and a typed list text included.
    form().setScenario(scenario);
    QVERIFY(window_->saveScenario(path));
    window_->newScenario();
    QVERIFY(form().scenario() == Scenario{});
    QVERIFY(window_->openScenario(path));
    QVERIFY(form().scenario() == scenario);
    // A successful open also makes the file current and puts it first among the recent files.
    QCOMPARE(window_->currentFile(), path);
    QCOMPARE(window_->recentFiles().value(0), path);
  }

  void aBadScenarioFileIsNamedAndChangesNothing() {
    const QString path = directory_->filePath(QStringLiteral("bad.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Valid JSON with a value of the wrong type for a known key, so the failure comes from reading
    // the scenario and the message can name that key.
    file.write("{\"LocalLanOccup\": [1]}");
    file.close();
    // A change is made first, so the check after the failed open shows the form kept it rather
    // than falling back to the opening values.
    form().findChild<QLineEdit*>(QStringLiteral("Jitter"))->setText(QStringLiteral("9"));
    const Scenario before = form().scenario();

    QVERIFY(!window_->openScenario(path));
    const QString message = takeBox("fileError");
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("LocalLanOccup")), qPrintable(message));
    QVERIFY(form().scenario() == before);
  }

  // Table, JSON and both plots in both formats, byte for byte as the
  // command line writes them for the same run.
  void exportsWriteTheCommandLinesBytes() {
    // Seed 42 and one F5 run reproduce the vector's run, so the TSV must equal the vector's first
    // two lines.
    window_->reseed(42);
    QTest::keyClick(window_.get(), Qt::Key_F5);
    QVERIFY(session().lastGoodRun() != nullptr);
    const QString tsv = directory_->filePath(QStringLiteral("run.tsv"));
    const QString json = directory_->filePath(QStringLiteral("run.json"));
    QVERIFY(window_->exportResults(tsv, false));
    QVERIFY(window_->exportResults(json, true));
    QCOMPARE(readFile(tsv), vectorLine("stdout.tsv", 0) + vectorLine("stdout.tsv", 1));
    // The vector's keys first, byte for byte; the figures, delay and rating
    // follow (compared whole with the command line's own line below).
    const QByteArray vectorJson = vectorLine("stdout.jsonl", 0);
    // The export must start with the vector's JSON object minus its closing brace, then the
    // "figures" key; for a vector line {"a": 1} the export would have to start with {"a": 1,
    // "figures": .
    QVERIFY(readFile(json).startsWith(vectorJson.left(vectorJson.lastIndexOf('}')) +
                                      ", \"figures\": "));

    window_->copyResults();
    // Copy puts on the clipboard exactly the bytes the TSV export wrote.
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), readFile(tsv));

#ifdef LINKWRIGHT_CLI_PATH
    // exportPlots writes four files named from this stem, such as window-delay.png, which are
    // compared below with the command line's cli- files.
    QVERIFY(window_->exportPlots(directory_->filePath(QStringLiteral("window"))));
    QTemporaryDir cliDirectory;
    QProcess cli;
    // The command line runs in its own temporary directory, so its plot files cannot overwrite the
    // window's or be mistaken for them.
    cli.setWorkingDirectory(cliDirectory.path());
    cli.start(QStringLiteral(LINKWRIGHT_CLI_PATH),
              {QStringLiteral("--seed"), QStringLiteral("42"), QStringLiteral("--png"),
               QStringLiteral("cli"), QStringLiteral("--svg"), QStringLiteral("cli")});
    // A minute's limit; a false return fails the test rather than leaving it waiting.
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(cli.readAllStandardOutput(), readFile(tsv));
    QProcess cliJson;
    cliJson.setWorkingDirectory(cliDirectory.path());
    cliJson.start(QStringLiteral(LINKWRIGHT_CLI_PATH),
                  {QStringLiteral("--seed"), QStringLiteral("42"), QStringLiteral("--json")});
    QVERIFY(cliJson.waitForFinished(60000));
    QCOMPARE(cliJson.readAllStandardOutput(), readFile(json));
    for (const char* name : {"-delay.png", "-quality.png", "-delay.svg", "-quality.svg"}) {
      const QByteArray mine = readFile(directory_->filePath(QStringLiteral("window") + name));
      // Checked first so that a missing window file is reported; otherwise, with the cli file also
      // missing, the two "<missing>" texts would compare equal.
      QVERIFY2(mine != "<missing>", name);
      QVERIFY2(mine == readFile(cliDirectory.filePath(QStringLiteral("cli") + name)), name);
    }
#else
    QSKIP("no command line built to compare the plots with");
#endif
  }

  void anExportBeforeAnyRunSaysSo() {
    // A fresh window has made no run, so there is no last good run to write. The export fails,
    // says why, and leaves no file behind.
    QVERIFY(!window_->exportResults(directory_->filePath(QStringLiteral("x.tsv")), false));
    QVERIFY(takeBox("fileError").contains(QStringLiteral("before a run")));
    QVERIFY(!QFile::exists(directory_->filePath(QStringLiteral("x.tsv"))));
  }

  // Each key runs once, wherever the focus is on the form.
  // A box whose text a run reads other than as typed is named in the status
  // bar until the text is fixed.
  void aWarnedBoxIsNamedInTheStatusBar() {
    auto* loss = form().findChild<QLineEdit*>(QStringLiteral("CoreLossRate"));
    loss->setText(QStringLiteral("0.5abc"));
    // A text with a numeric start is accepted and read as that start; the warning appears as soon
    // as the text changes, before any run.
    QCOMPARE(window_->warningText(),
             QStringLiteral("Warning: Core loss (CoreLossRate): \"0.5abc\" is read as 0.5"));
    // In its own area: the run's text stays.
    QCOMPARE(runStatus(), QStringLiteral("No run yet"));
    // Fixing the text clears the warning straight away.
    loss->setText(QStringLiteral("0.5"));
    QCOMPARE(window_->warningText(), QString());
  }

  void keysRun_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << "Jitter";
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::ControlModifier) << "LocalDuplex";
    QTest::newRow("Enter in a text box")
        << int(Qt::Key_Return) << int(Qt::NoModifier) << "LocalLanOccup";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Jitter";
    QTest::newRow("Enter in a list") << int(Qt::Key_Return) << int(Qt::NoModifier) << "codectype";
  }
  void keysRun() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    QWidget* target = form().findChild<QWidget*>(focus);
    // For a list, the focus goes to its line edit, where typing would be; Return there must still
    // start a run and not only end the edit.
    if (auto* list = qobject_cast<ListBox*>(target)) target = list->lineEdit();
    target->setFocus();
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Run number 1 shows the key started exactly one run, not one from the focused widget and
    // another from the window.
    QCOMPARE(session().runNumber(), 1);
    QVERIFY(session().lastGoodRun() != nullptr);
    // The run leaves the focus where it was: typing goes on in the same box.
    QCOMPARE(QApplication::focusWidget(), focused);
  }

  // Enter in a panel is the panel's: it never starts a main run.
  void enterInTheStudyPanelIsNoMainRun() {
    auto* dock = window_->findChild<QDockWidget*>(QStringLiteral("studyDock"));
    dock->show();
    auto* seed = dock->findChild<QLineEdit*>(QStringLiteral("studySeed"));
    seed->setFocus();
    // Return in the study seed box starts a study, not a main run.
    QTest::keyClick(seed, Qt::Key_Return);
    QCOMPARE(session().runNumber(), 0);
    QVERIFY(window_->studyPanel().isRunning());
    // The study is cancelled and waited for so that no worker outlives the window that cleanup()
    // destroys.
    window_->studyPanel().cancelStudy();
    window_->studyPanel().waitForStudy();
  }

  void titleNamesTheFileAndMarksChanges() {
    // windowTitle() keeps the [*] placeholder that Qt shows as the modified mark; only the first
    // 19 characters are compared.
    QCOMPARE(window_->windowTitle().left(19), QStringLiteral("Untitled[*] \u2014 Ostre"));
    QVERIFY(!window_->isWindowModified());
    auto* jitter = form().findChild<QLineEdit*>(QStringLiteral("Jitter"));
    jitter->setText(QStringLiteral("9"));
    QVERIFY(window_->isWindowModified());
    const QString path = directory_->filePath(QStringLiteral("mine.json"));
    QVERIFY(window_->saveScenario(path));
    QVERIFY(window_->windowTitle().startsWith(QStringLiteral("mine.json[*]")));
    QVERIFY(!window_->isWindowModified());
    // Back to the file's value is no change.
    jitter->setText(QStringLiteral("8"));
    QVERIFY(window_->isWindowModified());
    jitter->setText(QStringLiteral("9"));
    // Modified compares the form with the saved file rather than counting edits: "8" then "9" ends
    // equal to the saved 9 and clears the mark.
    QVERIFY(!window_->isWindowModified());
  }

  // Save, change, then New, Quit or closing asks; each answer does what it says.
  void changesAreNeverLostWithoutAWord_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("proceeds");
    QTest::addColumn<QString>("savedJitter");
    QTest::newRow("New, Discard") << "newAction" << int(QMessageBox::Discard) << true << "9";
    QTest::newRow("New, Cancel") << "newAction" << int(QMessageBox::Cancel) << false << "9";
    QTest::newRow("New, Save") << "newAction" << int(QMessageBox::Save) << true << "15";
    QTest::newRow("Quit, Cancel") << "quitAction" << int(QMessageBox::Cancel) << false << "9";
    QTest::newRow("Quit, Discard") << "quitAction" << int(QMessageBox::Discard) << true << "9";
    QTest::newRow("Exit, Save") << "Command2" << int(QMessageBox::Save) << true << "15";
  }
  void changesAreNeverLostWithoutAWord() {
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, proceeds);
    QFETCH(QString, savedJitter);
    auto* jitter = form().findChild<QLineEdit*>(QStringLiteral("Jitter"));
    const QString opening = jitter->text();
    // The file holds Jitter 9 while the form shows 15; savedJitter is 15 only in the rows that
    // answer Save, which writes 15 over the 9.
    jitter->setText(QStringLiteral("9"));
    const QString path = directory_->filePath(QStringLiteral("kept.json"));
    QVERIFY(window_->saveScenario(path));
    jitter->setText(QStringLiteral("15"));

    // Command2 is a form button; the other commands are window actions found by object name.
    if (auto* button = form().findChild<QPushButton*>(command)) {
      button->click();
    } else {
      window_->findChild<QAction*>(command)->trigger();
    }
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("unsavedChanges"));
    QVERIFY(box != nullptr && box->isVisible());
    QVERIFY(box->text().contains(QStringLiteral("kept.json")));
    box->button(QMessageBox::StandardButton(answer))->click();
    // Runs the posted deferred deletes, so objects scheduled for deletion by the answer are gone
    // before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const bool isNew = command == QStringLiteral("newAction");
    // New keeps the window open; Quit and Exit hide it only when they go ahead. After New with
    // Discard or Save the form is back at its opening text, and after Cancel it keeps 15.
    QCOMPARE(window_->isVisible(), isNew || !proceeds);
    if (isNew) QCOMPARE(jitter->text(), proceeds ? opening : QStringLiteral("15"));
    // Reopening the file shows what it holds: 15 only where Save was answered.
    QVERIFY(window_->openScenario(path));
    QCOMPARE(jitter->text(), savedJitter);
  }

  // A missing recent file is said in the window's words and dropped; a bad
  // file's message names its path once.
  void messagesNameAPathOnceInTheWindowsWords() {
    const QString path = directory_->filePath(QStringLiteral("gone.json"));
    QVERIFY(window_->saveScenario(path));
    QVERIFY(QFile::remove(path));
    QMenu* recent = window_->findChild<QMenu*>(QStringLiteral("recentMenu"));
    QCOMPARE(recent->actions().size(), 1);
    // The recent menu holds only the saved path, now deleted; opening it fails, names the path
    // once, and drops it from both the list and the menu.
    recent->actions().front()->trigger();
    QString message = takeBox("fileError");
    QCOMPARE(message.count(path), 1);
    QVERIFY2(!message.contains(QStringLiteral("--")), qPrintable(message));
    QVERIFY(window_->recentFiles().isEmpty());
    QVERIFY(recent->actions().isEmpty());

    QFile bad(path);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Not JSON at all, so the message comes from parsing, and it too must name the path once.
    bad.write("{ not json");
    bad.close();
    QVERIFY(!window_->openScenario(path));
    message = takeBox("fileError");
    QVERIFY2(message.count(path) == 1, qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("--")), qPrintable(message));
  }

  void aboutNamesTheVersionAndTheBuild() {
    const QString text = MainWindow::aboutText();
    // LINKWRIGHT_TEST_VERSION and QT_VERSION_STR are joined with the text around them at compile
    // time, so the text must name the versions the test was built with.
    QVERIFY2(text.startsWith(QStringLiteral("Linkwright " LINKWRIGHT_TEST_VERSION "\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Qt " QT_VERSION_STR)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral(" build.")), qPrintable(text));
  }

  void saveAsHasItsKeyOnEveryTheme() {
    auto* saveAs = window_->findChild<QAction*>(QStringLiteral("saveAsAction"));
    // The explicit Ctrl+Shift+S is checked, not the standard Save As key, which Qt leaves empty on
    // some platforms.
    QCOMPARE(saveAs->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  }

  // A setting changed after a run greys the figures that run shows; undoing
  // the change shows them as current again.
  void aChangedSettingMakesTheFiguresStale() {
    form().run();
    QVERIFY(!form().isStale());
    auto* jitter = form().findChild<QLineEdit*>(QStringLiteral("Jitter"));
    const QString before = jitter->text();
    jitter->setText(QStringLiteral("33"));
    QVERIFY(form().isStale());
    // The stale note names the run the figures came from, here run 1.
    QVERIFY(form().delayView().staleNote().contains(QStringLiteral("run 1")));
    jitter->setText(before);
    QVERIFY(!form().isStale());
  }

  // The window answers while 20,000 runs go on, and a cancel leaves the
  // sequence just after the last run that ended: the next Run is the one a
  // fresh sequence gives after that many runs.
  void runSeveralRunsOffTheWindowsThread() {
    // Seed 5, so the replay below can rebuild the same sequence from a fresh RandomSource.
    window_->reseed(5);
    QElapsedTimer clock;
    int ticks = 0;
    QTimer tick;
    // A 20 ms timer counts how often the GUI thread got to handle its events during the batch.
    connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);
    window_->runSeveral(20000);
    QVERIFY(session().isBusy());
    // Progress and Cancel in the status bar, no box in the way: the window
    // can be closed; Run waits for the batch.
    auto* progress =
        window_->statusBar()->findChild<QWidget*>(QStringLiteral("runSeveralProgress"));
    QVERIFY(progress != nullptr && progress->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(!form().findChild<QPushButton*>(QStringLiteral("Command1"))->isEnabled());
    clock.start();
    QTest::qWait(2000);
    // A tick at least every 100 ms.
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    const QString text = progress->findChild<QLabel*>(QStringLiteral("runSeveralText"))->text();
    QVERIFY2(text.startsWith(QStringLiteral("Run ")) &&
                 text.contains(QStringLiteral(" of 20000 (runs 1 to 20000), about ")),
             qPrintable(text));
    // After Cancel the session must stop being busy within 500 ms. `made` counts the runs that
    // ended, strictly between 0 and 20,000.
    progress->findChild<QPushButton*>(QStringLiteral("cancelRunSeveral"))->click();
    QElapsedTimer cancelled;
    cancelled.start();
    QTRY_VERIFY_WITH_TIMEOUT(!session().isBusy(), 20000);
    QVERIFY2(cancelled.elapsed() < 500, qPrintable(QString::number(cancelled.elapsed())));
    const std::int64_t made = session().runNumber();
    QVERIFY(made > 0 && made < 20000);
    // A cancelled batch still shows the summary of the runs it made.
    QTRY_VERIFY(window_->findChild<QDialog*>(QStringLiteral("summaryDialog")) != nullptr);
    QVERIFY(!progress->isVisible());
    QVERIFY(form().findChild<QPushButton*>(QStringLiteral("Command1"))->isEnabled());

    form().run();
    QCOMPARE(session().runNumber(), made + 1);
    // A separate session on a fresh seed-5 source makes the same number of runs, then one more
    // with its log off and with null canvases, so no file or drawing is involved.
    linkwright::RandomSource fresh(5);
    linkwright::WindowSession replay(fresh);
    replay.runSeveral(form().scenario(), made, '.');
    linkwright::FieldTexts fields;
    linkwright::NullCanvas delay(linkwright::kDelayCanvasWidthTwips,
                                 linkwright::kDelayCanvasHeightTwips);
    linkwright::NullCanvas quality(linkwright::kQualityCanvasWidthTwips,
                                   linkwright::kQualityCanvasHeightTwips);
    replay.setLogEnabled(false);
    const auto outcome = replay.run(form().scenario(), {fields, delay, quality, '.'});
    QVERIFY(outcome.summary.has_value());
    // Matching tables show the cancel left the window's random sequence exactly where `made` runs
    // leave a fresh one. The part before the first newline is left out on both sides.
    QCOMPARE(replay.lastGoodRun()->tableText().substr(replay.lastGoodRun()->tableText().find('\n')),
             session().lastGoodRun()->tableText().substr(
                 session().lastGoodRun()->tableText().find('\n')));
  }

  // Typed exactly as an entry, a list text runs as the picked entry would.
  void typedEntryTextRunsAsTheEntry() {
    // Both runs start from seed 7, so their tables can be compared byte for byte.
    window_->reseed(7);
    auto* codec = form().findChild<ListBox*>(QStringLiteral("codectype"));
    codec->lineEdit()->selectAll();
    // "G.729A" is typed to match entry 2 of the codec list exactly; select(2) below must give the
    // same table.
    QTest::keyClicks(codec->lineEdit(), QStringLiteral("G.729A"));
    form().run();
    QCOMPARE(session().lastFailure(), QString());
    const std::string typed = session().lastGoodRun()->tableText();

    window_->reseed(7);
    codec->select(2);
    form().run();
    QCOMPARE(session().lastGoodRun()->tableText(), typed);
  }

  void resultBoxesRefuseTypingAndStayOutOfTheTabChain() {
    // fieldFigures() names each result box by key. Each must be read-only, left out of the tab
    // order, and carry its figure's meaning in its tooltip.
    for (const linkwright::FigureInfo& info : linkwright::fieldFigures()) {
      auto* box = form().findChild<QLineEdit*>(QString::fromLatin1(info.key));
      QVERIFY(box->isReadOnly());
      QVERIFY(!(box->focusPolicy() & Qt::TabFocus));
      QVERIFY(box->toolTip().contains(QString::fromUtf8(info.meaning)));
      box->setFocus();
      QTest::keyClicks(box, QStringLiteral("12"));
      // The text stays "0", the text each box has before any run; the typed "12" is refused.
      QCOMPARE(box->text(), QStringLiteral("0"));
    }
  }

  // A stopped run greys the figures and says where they come from; the
  // next good run clears that. Closing the error focuses the faulty box.
  void stoppedRunMarksTheFiguresStale() {
    form().run();
    // left(30) covers "Run 1: 2,055 packets, 41.1 s, "; the time the run took follows and varies
    // from run to run.
    QCOMPARE(runStatus().left(30), QStringLiteral("Run 1: 2,055 packets, 41.1 s, "));
    auto* occupancy = form().findChild<QLineEdit*>(QStringLiteral("LocalLanOccup"));
    // "12abc" in this box stops run 2, so the figures of run 1 stay on show.
    occupancy->setText(QStringLiteral("12abc"));
    form().run();
    auto* jitter = form().findChild<QLineEdit*>(QStringLiteral("JitterLevel"));
    // Each result box carries a "stale" property while it shows figures from an earlier run.
    QVERIFY(jitter->property("stale").toBool());
    QCOMPARE(form().delayView().staleNote(), QStringLiteral("stale: from run 1"));
    QCOMPARE(form().qualityView().staleNote(), QStringLiteral("stale: from run 1"));
    // Why, once: in the warnings area, not again beside it.
    QCOMPARE(runStatus(), QStringLiteral("Run 2 stopped - figures and plot view from run 1"));
    QVERIFY2(window_->warningText().startsWith(QStringLiteral(
                 "Run 2 stopped: Type mismatch: Local LAN occupancy (LocalLanOccup)")),
             qPrintable(window_->warningText()));
    QVERIFY(occupancy->property("runFault").toBool());
    // Closing the run error puts the focus on the box that caused it, which is marked by its
    // runFault property.
    takeBox("runError");
    QCOMPARE(QApplication::focusWidget(), occupancy);

    // A good run 3 clears the stale marks, the plot notes and the fault mark.
    occupancy->setText(QStringLiteral("0"));
    form().run();
    QVERIFY(!jitter->property("stale").toBool());
    QVERIFY(form().delayView().staleNote().isEmpty());
    QVERIFY(!occupancy->property("runFault").toBool());
    QVERIFY2(runStatus().startsWith(QStringLiteral("Run 3: 2,055 packets, 41.1 s, took ")),
             qPrintable(runStatus()));
  }

  void theLogGoesToTheChosenFolderNamedInFull() {
    // Before any choice the log goes to the working directory, which is the fixture's temporary
    // directory, shown with native separators.
    QCOMPARE(statusLabel("logStatus"),
             QStringLiteral("Packet log: ") +
                 QDir::toNativeSeparators(QDir::current().filePath(QStringLiteral("logfile.dat"))));
    QVERIFY(QDir(directory_->path()).mkdir(QStringLiteral("logs")));
    const QString folder = directory_->filePath(QStringLiteral("logs"));
    window_->setLogFolder(folder);
    // A chosen folder is shown as given, with "/logfile.dat" added.
    QCOMPARE(statusLabel("logStatus"),
             QStringLiteral("Packet log: ") + folder + QStringLiteral("/logfile.dat"));
    form().run();
    // 2,055 CRLF line ends, the same count as the run's packets.
    QCOMPARE(readFile(folder + QStringLiteral("/logfile.dat")).count("\r\n"), 2055);

    // Removed since: the run stands without its log, the warnings area says
    // why, and the message gives the whole path, once, and offers another
    // folder or no log; no log runs and writes nothing.
    QVERIFY(QDir(folder).removeRecursively());
    form().run();
    QCOMPARE(session().lastFailure(), QString());
    QVERIFY(!form().isStale());
    QVERIFY2(runStatus().startsWith(QStringLiteral("Run 2: 2,055 packets, 41.1 s, ")),
             qPrintable(runStatus()));
    QCOMPARE(window_->warningText(), QStringLiteral("Run 2: the packet log was not written: ") +
                                         session().lastLogFailure());
    // lastLogFailure holds the whole path and ends with the system's reason; the warnings area
    // puts the run number in front of it.
    QVERIFY2(session().lastLogFailure().contains(folder + QStringLiteral("/logfile.dat")) &&
                 session().lastLogFailure().endsWith(QStringLiteral("No such file or directory")),
             qPrintable(session().lastLogFailure()));
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("logError"));
    QVERIFY(box != nullptr && box->isVisible());
    const QString message = box->text() + box->informativeText();
    QCOMPARE(message.count(folder + QStringLiteral("/logfile.dat")), 1);
    QVERIFY2(!message.contains(QStringLiteral("--")), qPrintable(message));
    QVERIFY(box->findChild<QPushButton*>(QStringLiteral("chooseLogFolder")) != nullptr);
    // Choosing no log turns it off: the next run fails nothing, warns nothing and writes no log in
    // either place.
    box->findChild<QPushButton*>(QStringLiteral("logOff"))->click();
    QCOMPARE(statusLabel("logStatus"), QStringLiteral("Packet log: off"));
    form().run();
    QCOMPARE(session().lastFailure(), QString());
    QCOMPARE(window_->warningText(), QString());
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("logfile.dat"))));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/logfile.dat")));
  }

  // A folder where no file can be made is refused when chosen, with the
  // system's reason, and the log stays where it was.
  void aFolderTheLogCannotBeWrittenInIsRefusedWhenChosen() {
    // Where the machine cannot give a folder that refuses writing, path() holds no value and the
    // test is skipped with whyNot().
    const linkwright::testing::UnwritableDirectory locked(directory_->path().toStdString());
    if (!locked.path()) QSKIP(locked.whyNot().c_str());
    const QString before = statusLabel("logStatus");
    const QString folder = QString::fromStdString(locked.path()->string());
    window_->useLogFolder(folder);
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("logFolderError"));
    QVERIFY(box != nullptr && box->isVisible());
    // The message names the folder with native separators and ends with the system's reason.
    QCOMPARE(box->text(), QStringLiteral("The packet log cannot be written in ") +
                              QDir::toNativeSeparators(folder) +
                              QStringLiteral(": Permission denied"));
    box->close();
    // Deferred deletes run now, so a box deleted on close is gone and the findChild below can only
    // find a box shown afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(statusLabel("logStatus"), before);
    // A folder that can take it is used.
    window_->useLogFolder(directory_->path());
    QVERIFY(window_->findChild<QMessageBox*>(QStringLiteral("logFolderError")) == nullptr);
    QCOMPARE(statusLabel("logStatus"),
             QStringLiteral("Packet log: ") + directory_->path() + QStringLiteral("/logfile.dat"));
  }

  // Started in a folder removed since: the message names the folder in full.
  void aRemovedStartFolderIsNamedInFull() {
    const QString folder = directory_->filePath(QStringLiteral("gone"));
    QVERIFY(QDir(directory_->path()).mkdir(QStringLiteral("gone")));
    QVERIFY(QDir::setCurrent(folder));
    // PWD is set to the same folder, so both the process's current directory and the environment
    // name the folder about to be removed.
    qputenv("PWD", folder.toLocal8Bit());
    QVERIFY(QDir(folder).removeRecursively());
    // A second window is built in the removed folder; its first run cannot write its log there.
    MainWindow started(*random_);
    started.form().run();
    auto* box = started.findChild<QMessageBox*>(QStringLiteral("logError"));
    QVERIFY(box != nullptr);
    QVERIFY2(box->text().contains(folder + QStringLiteral("/logfile.dat")),
             qPrintable(box->text()));
    QVERIFY(started.findChild<QLabel*>(QStringLiteral("logStatus"))->text().contains(folder));
    box->close();
  }

  void zoomReadout_data() {
    QTest::addColumn<int>("hscale");
    QTest::addColumn<QString>("readout");
    // The rows fit packets = 2,055 × 50 / hscale with the fraction dropped, and seconds = packets
    // × 0.02. For example, hscale 7 gives 102,750 / 7 = 14,678.57, so 14,678 packets and 293.56 s.
    QTest::newRow("opening") << 50 << "2,055 packets, 41.1 s";
    QTest::newRow("finest") << 2 << "51,375 packets, 1,027.5 s";
    QTest::newRow("coarsest") << 200 << "513 packets, 10.26 s";
    QTest::newRow("a fraction cut off") << 7 << "14,678 packets, 293.56 s";
  }
  void zoomReadout() {
    QFETCH(int, hscale);
    QFETCH(QString, readout);
    auto* zoom = form().findChild<QScrollBar*>(QStringLiteral("hscale"));
    zoom->setValue(hscale);
    QCOMPARE(statusLabel("zoomReadout"), readout);
    QVERIFY(zoom->focusPolicy() & Qt::TabFocus);
    Scenario scenario;
    scenario.zoom = hscale;
    form().setScenario(scenario);
    form().run();
    // A run at that zoom makes as many packets as the readout's first word shows, once its commas
    // are removed.
    QCOMPARE(QString::number(session().lastGoodRun()->summary().packets),
             readout.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(',')));
  }

  // One time axis for both charts, never past the call; round ticks; the
  // pointer's packet read out; keys work once the pointer is on a chart.
  void thePlotViewsChartsReadWell() {
    auto* dock = window_->findChild<QDockWidget*>(QStringLiteral("plotView"));
    dock->show();
    form().run();
    QApplication::processEvents();
    linkwright::PlotView& view = window_->plotView();
    auto* delayTime = qobject_cast<QValueAxis*>(view.delayChart().axes(Qt::Horizontal).front());
    auto* rTime = qobject_cast<QValueAxis*>(view.qualityChart().axes(Qt::Horizontal).front());
    auto* delayValue = qobject_cast<QValueAxis*>(view.delayChart().axes(Qt::Vertical).front());
    auto* rValue = qobject_cast<QValueAxis*>(view.qualityChart().axes(Qt::Vertical).front());
    const double end = delayTime->max();
    // The time axis ends at the call's last packet: 2,055 packets of 0.02 s each, 41.1 s.
    QCOMPARE(end, 2055 * 0.02);
    // The data's delay range, which no zoom or pan narrows or moves.
    const std::pair<double, double> delays{delayValue->min(), delayValue->max()};
    // The value axes are fixed: delay keeps the data's range and R stays 0 to 100, whatever the
    // zoom or scroll.
    const auto keptValueAxes = [&] {
      return std::pair{delayValue->min(), delayValue->max()} == delays && rValue->min() == 0 &&
             rValue->max() == 100;
    };

    // Zooming one chart narrows both charts' time axes together.
    view.delayChart().zoom(4);
    QVERIFY(delayTime->max() - delayTime->min() < end / 2);
    QVERIFY(keptValueAxes());
    QCOMPARE(rTime->min(), delayTime->min());
    QCOMPARE(rTime->max(), delayTime->max());
    // Scrolling far past either end stops at the call's bounds, 0 and `end`, on both charts.
    view.qualityChart().scroll(100000, 0);
    QCOMPARE(rTime->max(), end);
    QCOMPARE(delayTime->max(), end);
    view.delayChart().scroll(-100000, 0);
    QCOMPARE(delayTime->min(), 0.0);
    QCOMPARE(rTime->min(), 0.0);
    // Vertical scrolls move nothing; the value axes keep their ranges.
    view.delayChart().scroll(0, 100000);
    view.qualityChart().scroll(0, -100000);
    QVERIFY(keptValueAxes());

    for (QValueAxis* axis :
         {delayTime, qobject_cast<QValueAxis*>(view.delayChart().axes(Qt::Vertical).front())}) {
      QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
      const double step = axis->tickInterval();
      // The mantissa scales the step into [1, 10): a step of 0.5 gives 5 and a step of 20 gives 2.
      // Round ticks are 1, 2 or 5 times a power of ten.
      const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
      QVERIFY2(qFuzzyCompare(mantissa, 1.0) || qFuzzyCompare(mantissa, 2.0) ||
                   qFuzzyCompare(mantissa, 5.0),
               qPrintable(QString::number(step)));
    }
    for (QLegendMarker* marker : view.delayChart().legend()->markers()) {
      // Legend labels are at most nine characters.
      QVERIFY2(marker->label().size() <= 9, qPrintable(marker->label()));
    }

    const linkwright::PacketPoint& packet = session().lastGoodRun()->packets()[500];
    // A packet's time is its index times 0.02 s. readAt(…, true) gives a readout that starts with
    // that time to two decimals; with false the readout names R.
    const double seconds = static_cast<double>(packet.index) * 0.02;
    view.readAt(seconds, true);
    QVERIFY2(view.readout().startsWith(QStringLiteral("%1 s: ").arg(seconds, 0, 'f', 2)),
             qPrintable(view.readout()));
    view.readAt(seconds, false);
    QVERIFY2(view.readout().contains(QStringLiteral("R ")), qPrintable(view.readout()));

    auto* chart = view.findChild<QChartView*>(QStringLiteral("delayChart"));
    // Entering the chart gives it the focus, so its keys work without a click.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), chart->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(chart, &enter);
    QCOMPARE(QApplication::focusWidget(), chart);
    const double before = delayTime->max() - delayTime->min();
    QTest::keyClick(chart, Qt::Key_Plus);
    QVERIFY(delayTime->max() - delayTime->min() < before);
    const double zoomed = delayTime->max() - delayTime->min();
    // One wheel notch (120) up on the viewport zooms further in.
    QWheelEvent wheel(QPointF(50, 50), chart->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart->viewport(), &wheel);
    QVERIFY(delayTime->max() - delayTime->min() < zoomed);
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Minus, Qt::Key_Right})
      QTest::keyClick(chart, key);
    QVERIFY(keptValueAxes());
    // Home brings the time axis back to the whole call, 0 to `end`.
    QTest::keyClick(chart, Qt::Key_Home);
    QCOMPARE(delayTime->min(), 0.0);
    QCOMPARE(delayTime->max(), end);
    // None of the chart keys started a run.
    QCOMPARE(session().runNumber(), 1);
  }

  void thePlotViewShowsEveryPacket() {
    auto* dock = window_->findChild<QDockWidget*>(QStringLiteral("plotView"));
    QVERIFY(dock != nullptr);
    QVERIFY(window_->viewMenu()->actions().contains(dock->toggleViewAction()));
    Scenario scenario;
    // 5 % core loss, so some packets are lost and the third series is not empty.
    scenario.coreLossPct = "5";
    form().setScenario(scenario);
    form().run();
    const linkwright::RunRecord& run = *session().lastGoodRun();
    qsizetype played = 0;
    qsizetype discarded = 0;
    qsizetype lost = 0;
    // Each packet has one of three fates. The three counts cover all 2,055 and match the delay
    // chart's series in order: played, discarded, lost.
    for (const linkwright::PacketPoint& packet : run.packets()) {
      played += packet.fate == linkwright::PacketFate::kPlayed;
      discarded += packet.fate == linkwright::PacketFate::kDiscarded;
      lost += packet.fate == linkwright::PacketFate::kLost;
    }
    QVERIFY(lost > 0);
    QCOMPARE(played + discarded + lost, 2055);
    QCOMPARE(played, qsizetype(run.summary().results.counters.playedCount));
    const QList<QAbstractSeries*> delay = window_->plotView().delayChart().series();
    QCOMPARE(delay.size(), 3);
    QCOMPARE(qobject_cast<QXYSeries*>(delay[0])->count(), played);
    QCOMPARE(qobject_cast<QXYSeries*>(delay[1])->count(), discarded);
    QCOMPARE(qobject_cast<QXYSeries*>(delay[2])->count(), lost);
    auto* r = qobject_cast<QXYSeries*>(window_->plotView().qualityChart().series().front());
    QCOMPARE(r->count(), 2055);
    // The R series has one point per packet, the first at 0.02 s and the last at 41.1 s, each
    // within 0 to 100.
    QCOMPARE(r->at(0).x(), 0.02);
    QCOMPARE(r->at(2054).x(), 2055 * 0.02);
    for (int i = 0; i < r->count(); ++i) {
      QVERIFY(r->at(i).y() >= 0 && r->at(i).y() <= 100);
    }
  }

  void runSeveralGivesTheSummaryTable() {
    window_->reseed(42);
    window_->runSeveral(2);
    QDialog* dialog = nullptr;
    // The summary dialog appears when the batch ends on its worker, so the test waits for it for
    // up to a minute.
    QTRY_VERIFY_WITH_TIMEOUT(
        (dialog = window_->findChild<QDialog*>(QStringLiteral("summaryDialog"))) != nullptr, 60000);
    // Shown rounded as the catalogue says, aligned, sortable; copied in full.
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("summaryTable"));
    QVERIFY(table != nullptr);
    QVERIFY(table->isSortingEnabled());
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("mean"));
    const QList<QTableWidgetItem*> mos =
        table->findItems(QStringLiteral("MOSCQvalue"), Qt::MatchExactly);
    QCOMPARE(mos.size(), 1);
    const linkwright::FigureInfo* figure = linkwright::findFigure("MOSCQvalue");
    const QString mean = table->item(mos[0]->row(), 3)->text();
    // The digits after the point must equal the catalogue's decimals: a mean "4.12" has size 4 and
    // its point at 1, so 4 − 1 − 1 = 2.
    QCOMPARE(mean.size() - mean.indexOf(QLatin1Char('.')) - 1, figure->decimals);
    QCOMPARE(table->item(mos[0]->row(), 3)->textAlignment(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    dialog->findChild<QPushButton*>(QStringLiteral("copySummary"))->click();
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY(text.startsWith(QStringLiteral("figure\tunit\truns\tmean")));
    QCOMPARE(session().runNumber(), 2);
#ifdef LINKWRIGHT_CLI_PATH
    QTemporaryDir cliDirectory;
    QProcess cli;
    cli.setWorkingDirectory(cliDirectory.path());
    cli.start(QStringLiteral(LINKWRIGHT_CLI_PATH),
              {QStringLiteral("--seed"), QStringLiteral("42"), QStringLiteral("--runs"),
               QStringLiteral("2"), QStringLiteral("--summary")});
    QVERIFY(cli.waitForFinished(60000));
    // The copied table must be byte for byte the command line's --summary output for the same seed
    // and run count.
    QCOMPARE(text.toUtf8(), cli.readAllStandardOutput());
#endif
    dialog->close();
  }

  void aBatchThatStopsSaysWhichRun() {
    form().run();
    form().findChild<QLineEdit*>(QStringLiteral("LocalLanOccup"))->setText(QStringLiteral("x"));
    // After one good run the occupancy text is bad, so the batch stops at its first run, run 2
    // overall, and shows no summary.
    window_->runSeveral(3);
    QTRY_VERIFY_WITH_TIMEOUT(!session().isBusy(), 60000);
    QCOMPARE(window_->findChild<QDialog*>(QStringLiteral("summaryDialog")), nullptr);
    const QString message = takeBox("runError");
    QVERIFY2(message.startsWith(QStringLiteral("Run 2 stopped: ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("(LocalLanOccup)")), qPrintable(message));
    QCOMPARE(session().runNumber(), 2);
    // The stop stays in the warnings and stops area after the box is closed.
    QCOMPARE(window_->warningText(), message);
  }

  // A run's stop joins the warnings in their area, first, in full on hover
  // and in the details box, until a run ends normally; the result place
  // says only that the run stopped.
  void aStopShowsInTheWarningsArea() {
    auto* occupancy = form().findChild<QLineEdit*>(QStringLiteral("LocalLanOccup"));
    occupancy->setText(QStringLiteral("12abc"));
    form().findChild<QLineEdit*>(QStringLiteral("CoreLossRate"))->setText(QStringLiteral("0.5abc"));
    form().run();
    takeBox("runError");
    const QString stop = QStringLiteral("Run 1 stopped: ") + session().lastFailure();
    QVERIFY2(stop.startsWith(QStringLiteral("Run 1 stopped: Type mismatch: Local LAN occupancy "
                                            "(LocalLanOccup)")),
             qPrintable(stop));
    const QString warning =
        QStringLiteral("Warning: Core loss (CoreLossRate): \"0.5abc\" is read as 0.5");
    // The stop comes first, then the warning, one per line.
    QCOMPARE(window_->warningText(), stop + QLatin1Char('\n') + warning);
    QCOMPARE(runStatus(), QStringLiteral("Run 1 stopped"));
    auto* area = window_->findChild<QToolButton*>(QStringLiteral("warningStatus"));
    QVERIFY(area->isVisible());
    QCOMPARE(area->toolTip(), window_->warningText());
    QVERIFY2(area->text().startsWith(QStringLiteral("Run 1 stopped: Type mismatch")),
             qPrintable(area->text()));
    // The area shows the first entry and a count of the others: two entries give " (+1 more)".
    QVERIFY2(area->text().endsWith(QStringLiteral(" (+1 more)")), qPrintable(area->text()));
    QTest::mouseClick(area, Qt::LeftButton);
    auto* details = window_->findChild<QDialog*>(QStringLiteral("warningDetails"));
    QVERIFY(details != nullptr);
    QCOMPARE(details->findChild<QPlainTextEdit*>(QStringLiteral("text"))->toPlainText(),
             window_->warningText());
    details->close();

    occupancy->setText(QStringLiteral("0"));
    form().run();
    // A good run drops the stop but keeps the warning, whose text is still bad.
    QCOMPARE(window_->warningText(), warning);
    QCOMPARE(area->text(), warning);
  }

  // A window smaller than the form scrolls; the form keeps its size, and the
  // control with the focus comes into view.
  void aSmallWindowScrollsToTheFocus() {
    const QSize formSize = form().size();
    window_->resize(400, 300);
    // A short wait lets the resize and layout take effect before sizes are read.
    QTest::qWait(50);
    QCOMPARE(form().size(), formSize);
    auto* scroll = window_->findChild<QScrollArea*>(QStringLiteral("formScroll"));
    QCOMPARE(scroll->horizontalScrollBar()->value(), 0);
    QWidget* exit = form().findChild<QPushButton*>(QStringLiteral("Command2"));
    // Focusing Exit, away from the top left, scrolls both ways until the whole button is inside
    // the viewport.
    exit->setFocus();
    QVERIFY(scroll->horizontalScrollBar()->value() > 0);
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    const QRect shown = scroll->viewport()->rect();
    QVERIFY(shown.contains(QRect(exit->mapTo(scroll->viewport(), QPoint(0, 0)), exit->size())));
  }

  // F5 and Ctrl+R are the form's: with the focus in a panel or in the delay
  // budget window they start no main run, and back on the form they do.
  void runKeysOutsideTheFormAreNoMainRun_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Study panel, F5") << "studySeed" << int(Qt::Key_F5) << int(Qt::NoModifier);
    QTest::newRow("Study panel, Ctrl+R")
        << "studySeed" << int(Qt::Key_R) << int(Qt::ControlModifier);
    QTest::newRow("plot view, F5") << "delayChart" << int(Qt::Key_F5) << int(Qt::NoModifier);
    QTest::newRow("plot view, Ctrl+R")
        << "qualityChart" << int(Qt::Key_R) << int(Qt::ControlModifier);
    QTest::newRow("Captures panel, Return")
        << "captureStreams" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Captures panel, F5")
        << "captureStreams" << int(Qt::Key_F5) << int(Qt::NoModifier);
    QTest::newRow("delay budget, F5") << "delayParts" << int(Qt::Key_F5) << int(Qt::NoModifier);
    QTest::newRow("delay budget, Ctrl+R")
        << "lossStages" << int(Qt::Key_R) << int(Qt::ControlModifier);
  }
  void runKeysOutsideTheFormAreNoMainRun() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // All three docks are shown so that every row's target exists and can take the focus.
    for (const char* name : {"studyDock", "plotView", "capturesDock"}) {
      window_->findChild<QDockWidget*>(QString::fromLatin1(name))->show();
    }
    QWidget* target = window_->findChild<QWidget*>(focus);
    QVERIFY(target != nullptr);
    QWidget& budget = form().delayBudget();
    // Targets inside the delay budget window need that window open and their tab current before
    // they can take the focus.
    if (budget.isAncestorOf(target)) {
      form().showDelayBudget();
      budget.findChild<QTabWidget*>(QStringLiteral("budgetTabs"))
          ->setCurrentWidget(target->parentWidget());
    }
    // A panel may open floating, as a window of its own.
    target->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(target->window()));
    target->setFocus();
    // The focus may arrive only after the window activates, so the check retries.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(session().runNumber(), 0);
    // Neither a main run nor a study started from the key outside the form.
    QVERIFY(!window_->studyPanel().isRunning());

    // With the budget closed and the main window active again, the same key in the Jitter box
    // makes run 1.
    form().delayBudget().close();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QWidget* box = form().findChild<QWidget*>(QStringLiteral("Jitter"));
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(session().runNumber(), 1);
  }

  // With the focus nowhere the keys are still the window's.
  void runKeysWithNoFocusRun() {
    // Clearing the focus leaves no focus widget; F5 and then Ctrl+R sent to the window must still
    // make runs 1 and 2.
    QApplication::focusWidget()->clearFocus();
    QCOMPARE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(window_.get(), Qt::Key_F5);
    QCOMPARE(session().runNumber(), 1);
    QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(session().runNumber(), 2);
  }

  // Closing the window while a study or a Run Several Times goes on ends the
  // work, its worker joined, within half a second.
  void closingEndsTheWorkWithinHalfASecond_data() {
    QTest::addColumn<bool>("study");
    QTest::newRow("study") << true;
    QTest::newRow("run several times") << false;
  }
  void closingEndsTheWorkWithinHalfASecond() {
    QFETCH(bool, study);
    linkwright::StudyPanel& panel = window_->studyPanel();
    if (study) {
      window_->findChild<QDockWidget*>(QStringLiteral("studyDock"))->show();
      auto* setting = panel.findChild<QComboBox*>(QStringLiteral("studyFirstSetting"));
      setting->setCurrentIndex(setting->findData(QStringLiteral("CoreLossRate")));
      panel.findChild<QLineEdit*>(QStringLiteral("studyFirstValues"))
          ->setText(QStringLiteral("0:29.9:0.1"));
      panel.findChild<QSpinBox*>(QStringLiteral("studyRuns"))->setValue(400);
      // The setting, values and run count are chosen so the study is still running 300 ms later,
      // as checked below.
      QVERIFY(panel.startStudy());
    } else {
      // 100,000 runs, so the batch is still going when the window closes.
      window_->runSeveral(100000);
    }
    QTest::qWait(300);
    QVERIFY(study ? panel.isRunning() : session().isBusy());
    // The batch has already finished runs, so its worker is under way when the window closes.
    QVERIFY(study || session().batchRunsDone() > 0);
    // Nothing modal stands between the user and the window's close button.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(window_->close());
    const qint64 closingMs = clock.elapsed();
    QVERIFY2(closingMs < 500, qPrintable(QString::number(closingMs)));
    // Nothing runs on after the close.
    QVERIFY(!panel.isRunning());
    // Counts taken just after the close must not grow 200 ms later, or work would still be
    // running.
    const std::size_t rows = panel.rows().size();
    const std::int64_t runs = session().batchRunsDone();
    QTest::qWait(200);
    QCOMPARE(panel.rows().size(), rows);
    QCOMPARE(session().batchRunsDone(), runs);
    // The work ended before its full extent, cut short by the close.
    QVERIFY(study ? rows < 300 : runs < 100000);
  }

  // Random clicks and keys on the form's controls leave a window that still
  // runs exactly as a fresh one after New and Seed 42.
  void monkey() {
    // A fixed seed makes the same 2,000 steps on each run of the test, so a failure can be
    // repeated.
    std::mt19937 pick(20261213);
    std::vector<QWidget*> controls;
    for (QWidget* child : form().findChildren<QWidget*>()) {
      // Exit would end the test; labels and groups take no input.
      if (child->objectName() == QStringLiteral("Command2")) continue;
      if (qobject_cast<QLineEdit*>(child) || qobject_cast<QCheckBox*>(child) ||
          qobject_cast<ListBox*>(child) || qobject_cast<QPushButton*>(child) ||
          qobject_cast<QScrollBar*>(child)) {
        controls.push_back(child);
      }
    }
    QVERIFY(controls.size() > 30);
    const std::vector<Qt::Key> keys{Qt::Key_0,     Qt::Key_5,         Qt::Key_Period, Qt::Key_A,
                                    Qt::Key_Minus, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Tab,
                                    Qt::Key_Up,    Qt::Key_Down,      Qt::Key_Return, Qt::Key_Space,
                                    Qt::Key_Home,  Qt::Key_End,       Qt::Key_F5,     Qt::Key_E};
    for (int step = 0; step < 2000; ++step) {
      // Each step picks a control and skips hidden ones. One time in three it clicks a random
      // point inside the control. Otherwise it presses one of the keys on the focused widget, or
      // on the picked control one time in four or when nothing has the focus.
      QWidget* control = controls[pick() % controls.size()];
      if (!control->isVisible()) continue;
      if (pick() % 3 == 0) {
        // max(1, …) keeps the divisor nonzero for a control of zero width or height.
        const QPoint at(
            static_cast<int>(pick() % static_cast<unsigned>(std::max(1, control->width()))),
            static_cast<int>(pick() % static_cast<unsigned>(std::max(1, control->height()))));
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
      } else {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : control;
        if (pick() % 4 == 0) target = control;
        QTest::keyClick(target, keys[pick() % keys.size()]);
      }
      // Popups and boxes opened by the step are closed so that the next step reaches the form.
      closePopupsAndBoxes();
    }
    QVERIFY(window_->isVisible());
    // The monkey reached Run, by the button or the keys.
    QVERIFY(session().runNumber() > 0);

    window_->newScenario();
    // New and Seed 42 must undo everything the monkey touched: the next run's table must equal the
    // vector's first two lines.
    window_->reseed(42);
    // A list's popup closed as above may keep the focus; a click on the
    // window gives it back, as it would for a user.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->setFocus();
    QTest::keyClick(window_.get(), Qt::Key_F5);
    QCOMPARE(session().runNumber(), 1);
    closePopupsAndBoxes();
    QCOMPARE(session().lastFailure(), QString());
    QCOMPARE(QByteArray::fromStdString(session().lastGoodRun()->tableText()),
             vectorLine("stdout.tsv", 0) + vectorLine("stdout.tsv", 1));
  }

 private:
  ClassicForm& form() {
    return window_->form();
  }
  linkwright::WindowSession& session() {
    return window_->session();
  }

  QString statusLabel(const char* name) {
    return window_->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  QString runStatus() {
    return statusLabel("runStatus");
  }

  // The text of an open message box of that name; closes it.
  QString takeBox(const char* name) {
    auto* box = window_->findChild<QMessageBox*>(QString::fromLatin1(name));
    // A missing or hidden box gives a text no real message has, so a comparison fails and shows it
    // instead of dereferencing a null.
    if (box == nullptr || !box->isVisible()) return QStringLiteral("<no message box>");
    const QString text = box->text();
    box->close();
    // Posted deferred deletes run now, so a box deleted on close is gone before a later findChild
    // of the same name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return text;
  }

  void closePopupsAndBoxes() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // Every message box under the window is closed, hidden ones included.
    for (QMessageBox* box : window_->findChildren<QMessageBox*>()) box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
