/*
 * Qt Test suite for the delay budget window that the main window owns and returns from
 * delayBudget(). Most tests press Run in a freshly opened window, then start the command-line
 * program at LINKWRIGHT_CLI_PATH with --json and the same settings. They parse its first output
 * line with nlohmann::json and compare both the figures the panel keeps and its table cells
 * against it. Cells are checked through panelNumberText, whose rounding and separator rules are
 * pinned down once by numberTexts. Since init reopens the window, the first pressRun in a test is
 * the first run after start-up, which the comparisons with the command line's first run rely on.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <nlohmann/json.hpp>
#include <string>

#include "metrics/delay_budget.h"
#include "report/loss_budget_rows.h"
#include "scenario/settings_layer.h"
#include "window/delay_budget_bar.h"
#include "window/delay_budget_panel.h"
#include "window_fixture.h"

using linkwright::DelayBudgetBar;
using linkwright::DelayBudgetPanel;
using linkwright::DelayPart;
using linkwright::kDelayPartTable;
using linkwright::kLossStageCount;
using linkwright::kLossStageTable;
using linkwright::panelNumberText;

// The delay budget window: where it opens, and that it shows the run's own
// figures, the same as the command line's for the same run.
class DelayBudgetPanelTest : public QObject, linkwright::testing::WindowFixture {
  Q_OBJECT

 private:
  // The panel is owned by the main window and lives as long as it does. It is fetched afresh each
  // time because init builds a new window.
  DelayBudgetPanel& panel() { return window().delayBudget(); }

  QTableWidget* table(const char* name) {
    // Tables are looked up by object name. findChild returns nullptr when no table has that name.
    return panel().findChild<QTableWidget*>(QString::fromLatin1(name));
  }

  // The command line's --json line for its first run in the test's
  // directory, with these extra arguments.
  static nlohmann::json commandLineRun(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL=C makes the child print numbers with a dot whatever the host's locale, which the JSON
    // parser and the exact comparisons need.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LINKWRIGHT_CLI_PATH),
                  QStringList{QStringLiteral("--json")} + arguments);
    // A timeout after 60 s or a non-zero exit code yields a JSON null, which every caller checks
    // with is_null before reading fields.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return nullptr;
    // Only the first line of output is parsed, which is the --json record of the first run.
    // value(0) gives an empty array when there is no output.
    const QByteArray line = process.readAllStandardOutput().split('\n').value(0);
    return nlohmann::json::parse(line.toStdString());
  }

 private slots:
  void init() { open(); }
  void cleanup() { close(); }

  void opensFromItsButtonAsAWindowOfItsOwn() {
    QCOMPARE(panel().objectName(), QStringLiteral("delayBudget"));
    QVERIFY(panel().isWindow());
    QVERIFY(!panel().isVisible());
    QTest::mouseClick(control<QPushButton>(QStringLiteral("delayBudgetButton")), Qt::LeftButton);
    QVERIFY(panel().isVisible());
    // A non-modal panel leaves the main window taking input. The pressRun that follows proves it
    // and fills delay().
    QCOMPARE(panel().windowModality(), Qt::NonModal);
    // The main window goes on taking clicks.
    pressRun();
    QVERIFY(panel().delay().has_value());
  }

  // Its tables copy whole, as shown; Esc closes the window.
  void tablesCopyAndEscCloses() {
    window().showDelayBudget();
    // The test waits until the panel is really shown, so that focus and key clicks reach the
    // tables.
    QVERIFY(QTest::qWaitForWindowExposed(&panel()));
    pressRun();
    auto* tabs = panel().findChild<QTabWidget*>(QStringLiteral("budgetTabs"));
    for (const char* name : {"delayParts", "ratingTerms", "standardRating", "lossStages"}) {
      QTableWidget* shown = table(name);
      // Each table sits on a tab page. Making that page current is what makes the table visible,
      // and the next check requires it.
      tabs->setCurrentIndex(tabs->indexOf(shown->parentWidget()));
      QVERIFY(shown->isVisible());
      shown->setFocus();
      QGuiApplication::clipboard()->clear();
      QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
      const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
      QCOMPARE(lines.size(), shown->rowCount() + 2);  // header, rows, the last newline
      // The header line has one tab-separated cell per column.
      QCOMPARE(lines[0].split(QLatin1Char('\t')).size(), shown->columnCount());
      // The first data row is compared at its first and last cells. section(-1) takes the last
      // tab-separated field.
      QCOMPARE(lines[1].section(QLatin1Char('\t'), 0, 0), shown->item(0, 0)->text());
      QCOMPARE(lines[1].section(QLatin1Char('\t'), -1),
               shown->item(0, shown->columnCount() - 1)->text());
    }
    QTest::keyClick(&panel(), Qt::Key_Escape);
    QVERIFY(!panel().isVisible());
  }

  // The button sits in the strip between the picture and the voice quality
  // group, over no other control.
  void buttonOverlapsNoControl() {
    auto* button = control<QPushButton>(QStringLiteral("delayBudgetButton"));
    // The button starts 5 pixels below Picture1, which ends at y 16 + 68 = 84. It spans x 760 to
    // 905, to the right of the form's groups.
    QCOMPARE(button->geometry(), QRect(760, 89, 145, 25));
    for (QWidget* child : window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // The button itself and separate top-level windows are skipped. Every other direct child
      // must keep clear of the button's rectangle.
      if (child == button || child->isWindow()) continue;
      QVERIFY2(!child->geometry().intersects(button->geometry()), qPrintable(child->objectName()));
    }
  }

  // The first run after start-up with the opening values, against the
  // command line's first run: the same numbers, not just close ones.
  void showsTheCommandLinesFigures() {
    // This is the first run after init, with opening values and no reseed. It is matched by the
    // command line's first run with no extra arguments.
    pressRun();
    const nlohmann::json run = commandLineRun({});
    QVERIFY(!run.is_null());
    const nlohmann::json& delay = run.at("delay");
    QVERIFY(panel().delay().has_value());
    const linkwright::DelayFigures& figures = *panel().delay();
    const nlohmann::json& total = delay.at("mouthToEarMs");
    QCOMPARE(figures.mouthToEar.meanMs, total.at("mean").get<double>());
    QCOMPARE(figures.mouthToEar.p50Ms, total.at("p50").get<double>());
    QCOMPARE(figures.mouthToEar.p95Ms, total.at("p95").get<double>());
    QCOMPARE(figures.mouthToEar.maxMs, total.at("max").get<double>());
    QCOMPARE(figures.playedPackets, run.at("played").get<std::int64_t>());

    QTableWidget* parts = table("delayParts");
    QVERIFY(parts != nullptr);
    // Each entry's part value is both its index into figures.parts and its table row. key names
    // the part in the JSON, and label is the text of the row's first column.
    for (const linkwright::DelayPartInfo& info : kDelayPartTable) {
      const auto row = static_cast<int>(info.part);
      const nlohmann::json& part = delay.at("parts").at(std::string(info.key));
      QCOMPARE(figures.parts[static_cast<std::size_t>(row)].meanMs, part.at("mean").get<double>());
      QCOMPARE(figures.parts[static_cast<std::size_t>(row)].p95Ms, part.at("p95").get<double>());
      QCOMPARE(parts->item(row, 0)->text(),
               QString::fromLatin1(info.label.data(), qsizetype(info.label.size())));
      // Columns 1 and 2 show the part's mean and 95th percentile to one decimal.
      QCOMPARE(parts->item(row, 1)->text(), panelNumberText(part.at("mean").get<double>(), 1, '.'));
      QCOMPARE(parts->item(row, 2)->text(), panelNumberText(part.at("p95").get<double>(), 1, '.'));
    }
    // Row 12 is the total: its mean in column 1 and a share of "100.0 %" in column 3.
    QCOMPARE(parts->item(12, 1)->text(), panelNumberText(total.at("mean").get<double>(), 1, '.'));
    QCOMPARE(parts->item(12, 3)->text(), QStringLiteral("100.0 %"));
    const QString band = QString::fromStdString(delay.at("g114").get<std::string>());
    // The label must contain the band name from the JSON followed by " (", so the band is shown
    // with something in parentheses after it.
    QVERIFY(panel().findChild<QLabel*>(QStringLiteral("g114"))->text().contains(band + " ("));

    const nlohmann::json& rating = run.at("rating");
    QVERIFY(panel().rating().has_value());
    const linkwright::RatingTerms& terms = *panel().rating();
    QCOMPARE(terms.baseR, rating.at("base").get<double>());
    QCOMPARE(terms.codecIe, rating.at("codecIe").get<double>());
    QCOMPARE(terms.lossImpairment, rating.at("lossImpairment").get<double>());
    QCOMPARE(terms.rDelayMs, rating.at("rDelayMs").get<double>());
    QCOMPARE(terms.delayImpairment, rating.at("delayImpairment").get<double>());
    QCOMPARE(terms.rLq, rating.at("rLq").get<double>());
    QCOMPARE(terms.rCq, rating.at("rCq").get<double>());
    QTableWidget* termRows = table("ratingTerms");
    // Row 5 holds the final R values, R-LQ in column 2 and R-CQ in column 3, each to two decimals.
    QCOMPARE(termRows->item(5, 2)->text(), panelNumberText(rating.at("rLq").get<double>(), 2, '.'));
    QCOMPARE(termRows->item(5, 3)->text(), panelNumberText(rating.at("rCq").get<double>(), 2, '.'));
    // The delay impairment is shown negated, as a deduction from R.
    QCOMPARE(termRows->item(3, 3)->text(),
             panelNumberText(-rating.at("delayImpairment").get<double>(), 2, '.'));
    // The field the window shows is the same R, rounded.
    QCOMPARE(field("RCQvalue"), QString::number(std::lround(terms.rCq)));
  }

  // The standard rating and the loss budget of a run, against the command
  // line's run of the same settings and seed.
  void showsTheCommandLinesPlanningFigures_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::newRow("opening values") << QStringList{};
    // Every kind of row busy: two stages at once, and both discards.
    QTest::newRow("lossy") << QStringList{"CoreLossRate=3", "LocalLanOccup=60", "Jitter=60",
                                          "jitterbuff=20mS", "LocalDuplex=1"};
  }
  void showsTheCommandLinesPlanningFigures() {
    QFETCH(QStringList, settings);
    linkwright::Scenario scenario;
    QStringList arguments{QStringLiteral("--seed"), QStringLiteral("7")};
    for (const QString& assignment : settings) {
      // section(…, 0, 0) is the name and section(…, 1) is everything after the first '=', so a
      // value that itself holds '=' stays whole. The same assignment goes to the command line with
      // --set, so both sides run identical settings.
      linkwright::setSettingText(scenario, assignment.section(QLatin1Char('='), 0, 0).toStdString(),
                                 assignment.section(QLatin1Char('='), 1).toStdString());
      arguments << QStringLiteral("--set") << assignment;
    }
    window().setScenario(scenario);
    // Reseeding with 7 matches "--seed 7". It comes after setScenario and before pressRun so that
    // the run itself uses the seed.
    session().reseed(7);
    pressRun();
    const nlohmann::json run = commandLineRun(arguments);
    QVERIFY(!run.is_null());
    QVERIFY(panel().planning().has_value());
    const linkwright::PlanningFigures& planning = *panel().planning();

    const nlohmann::json& standard = run.at("standard");
    QVERIFY(planning.standard.has_value());
    const linkwright::StandardRating& rated = *planning.standard;
    QCOMPARE(rated.taMs, standard.at("taMs").get<double>());
    QCOMPARE(rated.ppl, standard.at("ppl").get<double>());
    QCOMPARE(rated.burstR, standard.at("burstR").get<double>());
    QCOMPARE(rated.idte, standard.at("idte").get<double>());
    QCOMPARE(rated.idle, standard.at("idle").get<double>());
    QCOMPARE(rated.idd, standard.at("idd").get<double>());
    QCOMPARE(rated.ieEff, standard.at("ieEff").get<double>());
    QCOMPARE(rated.r, standard.at("r").get<double>());
    QCOMPARE(rated.mos, standard.at("mos").get<double>());
    // The table shows them as --breakdown does, beside R-CQ's.
    QTableWidget* terms = table("standardRating");
    const auto shown = [&](int row, int column) { return terms->item(row, column)->text(); };
    QCOMPARE(shown(0, 0), QStringLiteral("Delay rated (ms)"));
    QCOMPARE(shown(0, 1), panelNumberText(standard.at("taMs").get<double>(), 1, '.'));
    QCOMPARE(shown(0, 2), panelNumberText(run.at("rating").at("rDelayMs").get<double>(), 1, '.'));
    QCOMPARE(shown(1, 1), panelNumberText(standard.at("ppl").get<double>(), 3, '.'));
    QCOMPARE(shown(2, 1), panelNumberText(standard.at("burstR").get<double>(), 2, '.'));
    // Burst R has no counterpart in the R-CQ column, which shows "-".
    QCOMPARE(shown(2, 2), QStringLiteral("-"));
    // Row 3 column 1 expects the same fixed text in both data rows, so it does not depend on the
    // settings.
    QCOMPARE(shown(3, 1), QStringLiteral("93.36"));
    // Impairments are shown negated, so an idte of 1.5 shows as "-1.50".
    QCOMPARE(shown(4, 1), panelNumberText(-standard.at("idte").get<double>(), 2, '.'));
    QCOMPARE(shown(5, 1), panelNumberText(-standard.at("idle").get<double>(), 2, '.'));
    QCOMPARE(shown(6, 1), panelNumberText(-standard.at("idd").get<double>(), 2, '.'));
    QCOMPARE(shown(7, 0), QStringLiteral("Equipment and loss Ie,eff"));
    QCOMPARE(shown(7, 1), panelNumberText(-standard.at("ieEff").get<double>(), 2, '.'));
    QCOMPARE(shown(8, 1), panelNumberText(standard.at("r").get<double>(), 2, '.'));
    QCOMPARE(shown(8, 2), panelNumberText(run.at("rating").at("rCq").get<double>(), 2, '.'));
    QCOMPARE(shown(9, 1), panelNumberText(standard.at("mos").get<double>(), 2, '.'));

    const nlohmann::json& loss = run.at("loss");
    QVERIFY(planning.loss.has_value());
    QCOMPARE(planning.loss->packets, loss.at("packets").get<std::int64_t>());
    QCOMPARE(planning.loss->lostPackets, loss.at("lost").get<std::int64_t>());
    QTableWidget* stages = table("lossStages");
    const auto count = [](std::int64_t packets) { return QString::number(packets); };
    // Entry i of kLossStageTable is row i. Its key names the stage in the JSON's firstStage and
    // everyStage objects, whose counts appear in columns 1 and 4.
    for (std::size_t i = 0; i < kLossStageCount; ++i) {
      const std::string key(kLossStageTable[i].key);
      const auto first = loss.at("firstStage").at(key).get<std::int64_t>();
      const auto every = loss.at("everyStage").at(key).get<std::int64_t>();
      QCOMPARE(planning.loss->firstStage[i], first);
      QCOMPARE(planning.loss->everyStage[i], every);
      const int row = static_cast<int>(i);
      QCOMPARE(stages->item(row, 0)->text(), QString::fromLatin1(kLossStageTable[i].label.data()));
      QCOMPARE(stages->item(row, 1)->text(), count(first));
      QCOMPARE(stages->item(row, 4)->text(), count(every));
    }
    const auto early = loss.at("discarded").at("early").get<std::int64_t>();
    const auto late = loss.at("discarded").at("late").get<std::int64_t>();
    QCOMPARE(planning.loss->discardedEarly, early);
    QCOMPARE(planning.loss->discardedLate, late);
    // Rows 8 and 9 hold the early and late discards. The late row leaves column 4 empty.
    QCOMPARE(stages->item(8, 1)->text(), count(early));
    QCOMPARE(stages->item(9, 1)->text(), count(late));
    QCOMPARE(stages->item(9, 4)->text(), QString());
    // Row 10 totals lost and discarded packets. For example, 41 of 2055 packets gives 100 × 41 /
    // 2055 = 1.99513…, shown as "1.995 %". Column 3 shows "100.0 %" only when the total is above
    // zero and "n/a" otherwise, so no share is taken of zero.
    const std::int64_t impaired = loss.at("lost").get<std::int64_t>() + early + late;
    const auto packets = loss.at("packets").get<std::int64_t>();
    QCOMPARE(stages->item(10, 0)->text(), QStringLiteral("Lost and discarded"));
    QCOMPARE(stages->item(10, 1)->text(), count(impaired));
    QCOMPARE(stages->item(10, 2)->text(),
             panelNumberText(100.0 * double(impaired) / double(packets), 3, '.') + " %");
    QCOMPARE(stages->item(10, 3)->text(),
             impaired > 0 ? QStringLiteral("100.0 %") : QStringLiteral("n/a"));
    QCOMPARE(panel().findChild<QLabel*>(QStringLiteral("lossHeadline"))->text(),
             QStringLiteral("Where the loss comes from, over %1 packets").arg(packets));
  }

  // The bar stacks the parts from the left in path order: the core delay
  // first, then the local serialization; nothing past the mean total.
  void barStacksThePartsInPathOrder() {
    pressRun();
    // Opening the panel from its button lays the bar out, so grab() has a real size to render.
    QTest::mouseClick(control<QPushButton>(QStringLiteral("delayBudgetButton")), Qt::LeftButton);
    auto* bar = panel().findChild<DelayBudgetBar*>(QStringLiteral("delayBudgetBar"));
    QVERIFY(bar != nullptr);
    const QImage image = bar->grab().toImage();
    // grab() renders at the screen's pixel ratio. scale converts widget coordinates to image
    // pixels, doubling them on a ratio-2 screen.
    const double scale = image.width() / double(bar->width());
    const auto colourAt = [&](double delayMs) {
      // xOf maps a delay in ms to an x position on the bar, and barRow gives a y position inside
      // the drawn bar.
      return image.pixelColor(int(bar->xOf(delayMs) * scale), int(bar->barRow() * scale));
    };
    // The opening values: a core delay of 50 ms, a local serialization of 16.
    QCOMPARE(colourAt(25), DelayBudgetBar::colourOf(DelayPart::kCoreDelay));
    // With a 50 ms core delay drawn from 0, 25 ms lies in its middle. The 16 ms local
    // serialization then covers 50 to 66 ms, so 58 ms falls inside it.
    QCOMPARE(colourAt(58), DelayBudgetBar::colourOf(DelayPart::kLocalSerialization));
    const double totalMs = panel().delay()->mouthToEar.meanMs;
    // The test expects the jitter buffer to be the part that ends at the mean total and to be
    // wider than 10 ms.
    QCOMPARE(colourAt(totalMs - 10), DelayBudgetBar::colourOf(DelayPart::kJitterBuffer));
    // Past the total nothing is drawn, so the palette's Base colour shows through.
    QCOMPARE(colourAt(totalMs + 20), bar->palette().color(QPalette::Base));
  }

  // A run in which every packet is lost has no delay figures, but its R
  // terms still show.
  void runWithoutPlayedPacketsShowsTheTermsOnly() {
    auto* loss = control<QLineEdit>(QStringLiteral("CoreLossRate"));
    loss->setText(QStringLiteral("100"));
    control<QLineEdit>(QStringLiteral("linkfailinterval"))->setText(QStringLiteral("500"));
    pressRun();
    // With no packet played there are no delay figures, yet the rating terms are still computed.
    QVERIFY(!panel().delay().has_value());
    QVERIFY(panel().rating().has_value());
    const linkwright::RatingTerms& terms = *panel().rating();
    QCOMPARE(terms.packetLossPct, 100.0);
    QCOMPARE(field("RLQvalue"), QString::number(std::lround(terms.rLq)));
    QVERIFY(panel()
                .findChild<QLabel*>(QStringLiteral("delayHeadline"))
                ->text()
                .contains("no delay figures"));
    // The delay table stays but its number cells are left empty.
    QCOMPARE(table("delayParts")->item(0, 1)->text(), QString());
    QCOMPARE(table("ratingTerms")->item(5, 2)->text(), panelNumberText(terms.rLq, 2, '.'));
    // Packet loss shows as "Ppl" with three decimals.
    QCOMPARE(table("ratingTerms")->item(2, 1)->text(), QStringLiteral("Ppl 100.000 %"));
    // No delay to rate, but every packet is counted where it was lost.
    QVERIFY(!panel().planning()->standard.has_value());
    QCOMPARE(table("standardRating")->item(8, 1)->text(), QString());
    QVERIFY(panel()
                .findChild<QLabel*>(QStringLiteral("standardNote"))
                ->text()
                .contains("no standard rating"));
    QCOMPARE(table("lossStages")->item(10, 2)->text(), QStringLiteral("100.000 %"));
    QCOMPARE(table("lossStages")->item(10, 3)->text(), QStringLiteral("100.0 %"));
  }

  // The Capacity tab sizes the run's path as --capacity does, and says why
  // where it cannot.
  void capacityTabShowsTheCommandLinesCapacity() {
    const QStringList settings{QStringLiteral("LocalLink=ADSL"), QStringLiteral("LocalAccOccup=60"),
                               QStringLiteral("RemoteLink=512k"),
                               QStringLiteral("codectype=G.729A")};
    linkwright::Scenario scenario;
    QStringList arguments{QStringLiteral("--capacity")};
    for (const QString& assignment : settings) {
      linkwright::setSettingText(scenario, assignment.section(QLatin1Char('='), 0, 0).toStdString(),
                                 assignment.section(QLatin1Char('='), 1).toStdString());
      arguments << QStringLiteral("--set") << assignment;
    }
    window().setScenario(scenario);
    pressRun();
    // pressRun also computes the capacity figures that the Capacity tab shows.
    QVERIFY(panel().capacity().has_value());
    const nlohmann::json run = commandLineRun(arguments);
    QVERIFY(!run.is_null());
    const nlohmann::json& links = run.at("capacity").at("links");
    QTableWidget* shown = table("capacityLinks");
    // The JSON links form an object keyed by name, so each table row is matched to its link by the
    // panel's own key and not by position.
    QCOMPARE(shown->rowCount(), static_cast<int>(links.size()));
    for (int row = 0; row < shown->rowCount(); ++row) {
      const linkwright::LinkCapacity& mine =
          panel().capacity()->links.at(static_cast<std::size_t>(row));
      const nlohmann::json& link = links.at(std::string(mine.key));
      QCOMPARE(mine.callKbps, link.at("callKbps").get<double>());
      QCOMPARE(shown->item(row, 2)->text(),
               QString::fromStdString(link.at("framing").get<std::string>()));
      QCOMPARE(shown->item(row, 7)->text(),
               QString::number(link.at("callsAtFree").get<long long>()));
    }
    // ADSL: 600 kbit/s free, 42.4 kbit/s a call.
    QCOMPARE(shown->item(1, 0)->text(), QStringLiteral("Local access link"));
    QCOMPARE(shown->item(1, 4)->text(), QStringLiteral("600.0"));
    QCOMPARE(shown->item(1, 5)->text(), QStringLiteral("106"));
    QCOMPARE(shown->item(1, 6)->text(), QStringLiteral("42.4"));
    QCOMPARE(shown->item(1, 7)->text(), QStringLiteral("14"));
    QCOMPARE(shown->item(1, 8)->text(), QStringLiteral("35"));
    auto* headline = panel().findChild<QLabel*>(QStringLiteral("capacityHeadline"));
    QCOMPARE(headline->text(),
             QStringLiteral("G.729A in 20 ms packets: 20 bytes of voice and 40 bytes of "
                            "IP/UDP/RTP. The path fits 14 calls in its free rates."));

    // A setting it cannot read leaves no figures, and names it.
    linkwright::setSettingText(scenario, "RemoteAccOccup", "busy");
    panel().showCapacity(scenario, '.');
    QVERIFY(!panel().capacity().has_value());
    QVERIFY(headline->text().contains(QStringLiteral("RemoteAccOccup")));
    QCOMPARE(shown->item(1, 6)->text(), QString());
  }

  void numberTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    // 12.345 to one decimal gives "12.3", and a comma separator gives "4,50". -0.004 rounds to
    // zero and must print without a minus sign, while -4.2 keeps its minus.
    QTest::newRow("rounded") << 12.345 << 1 << "."
                             << "12.3";
    QTest::newRow("comma") << 4.5 << 2 << ","
                           << "4,50";
    QTest::newRow("no minus zero") << -0.004 << 2 << "."
                                   << "0.00";
    QTest::newRow("negative") << -4.2 << 1 << "."
                              << "-4.2";
  }
  void numberTexts() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    // The separator column is a QString, and its first character is passed as a Latin-1 char.
    QCOMPARE(panelNumberText(value, decimals, separator.at(0).toLatin1()), text);
  }
};

// Each test file builds its own executable with its own QTEST_MAIN. The .moc include supplies the
// meta-object code for this file's Q_OBJECT class.
QTEST_MAIN(DelayBudgetPanelTest)
#include "delay_budget_panel_test.moc"
