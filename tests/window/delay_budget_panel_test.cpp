#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <nlohmann/json.hpp>
#include <string>

#include "metrics/delay_budget.h"
#include "window/delay_budget_bar.h"
#include "window/delay_budget_panel.h"
#include "window_fixture.h"

using linkwright::DelayBudgetBar;
using linkwright::DelayBudgetPanel;
using linkwright::DelayPart;
using linkwright::kDelayPartTable;
using linkwright::panelNumberText;

// The delay budget window: where it opens, and that it shows the run's own
// figures, the same as the command line's for the same run.
class DelayBudgetPanelTest : public QObject, linkwright::testing::WindowFixture {
  Q_OBJECT

 private:
  DelayBudgetPanel& panel() { return window().delayBudget(); }

  QTableWidget* table(const char* name) {
    return panel().findChild<QTableWidget*>(QString::fromLatin1(name));
  }

  // The command line's --json line for its first run in the test's
  // directory, with these extra arguments.
  static nlohmann::json commandLineRun(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LINKWRIGHT_CLI_PATH),
                  QStringList{QStringLiteral("--json")} + arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return nullptr;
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
    QCOMPARE(panel().windowModality(), Qt::NonModal);
    // The main window goes on taking clicks.
    pressRun();
    QVERIFY(panel().delay().has_value());
  }

  // Its tables copy whole, as shown; Esc closes the window.
  void tablesCopyAndEscCloses() {
    window().showDelayBudget();
    QVERIFY(QTest::qWaitForWindowExposed(&panel()));
    pressRun();
    for (const char* name : {"delayParts", "ratingTerms"}) {
      QTableWidget* shown = table(name);
      shown->setFocus();
      QGuiApplication::clipboard()->clear();
      QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
      const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
      QCOMPARE(lines.size(), shown->rowCount() + 2);  // header, rows, the last newline
      QCOMPARE(lines[0].split(QLatin1Char('\t')).size(), shown->columnCount());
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
    QCOMPARE(button->geometry(), QRect(760, 89, 145, 25));
    for (QWidget* child : window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child == button || child->isWindow()) continue;
      QVERIFY2(!child->geometry().intersects(button->geometry()), qPrintable(child->objectName()));
    }
  }

  // The first run after start-up with the opening values, against the
  // command line's first run: the same numbers, not just close ones.
  void showsTheCommandLinesFigures() {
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
    for (const linkwright::DelayPartInfo& info : kDelayPartTable) {
      const auto row = static_cast<int>(info.part);
      const nlohmann::json& part = delay.at("parts").at(std::string(info.key));
      QCOMPARE(figures.parts[static_cast<std::size_t>(row)].meanMs, part.at("mean").get<double>());
      QCOMPARE(figures.parts[static_cast<std::size_t>(row)].p95Ms, part.at("p95").get<double>());
      QCOMPARE(parts->item(row, 0)->text(),
               QString::fromLatin1(info.label.data(), qsizetype(info.label.size())));
      QCOMPARE(parts->item(row, 1)->text(), panelNumberText(part.at("mean").get<double>(), 1, '.'));
      QCOMPARE(parts->item(row, 2)->text(), panelNumberText(part.at("p95").get<double>(), 1, '.'));
    }
    QCOMPARE(parts->item(12, 1)->text(), panelNumberText(total.at("mean").get<double>(), 1, '.'));
    QCOMPARE(parts->item(12, 3)->text(), QStringLiteral("100.0 %"));
    const QString band = QString::fromStdString(delay.at("g114").get<std::string>());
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
    QCOMPARE(termRows->item(5, 2)->text(), panelNumberText(rating.at("rLq").get<double>(), 2, '.'));
    QCOMPARE(termRows->item(5, 3)->text(), panelNumberText(rating.at("rCq").get<double>(), 2, '.'));
    QCOMPARE(termRows->item(3, 3)->text(),
             panelNumberText(-rating.at("delayImpairment").get<double>(), 2, '.'));
    // The field the window shows is the same R, rounded.
    QCOMPARE(field("RCQvalue"), QString::number(std::lround(terms.rCq)));
  }

  // The bar stacks the parts from the left in path order: the core delay
  // first, then the local serialization; nothing past the mean total.
  void barStacksThePartsInPathOrder() {
    pressRun();
    QTest::mouseClick(control<QPushButton>(QStringLiteral("delayBudgetButton")), Qt::LeftButton);
    auto* bar = panel().findChild<DelayBudgetBar*>(QStringLiteral("delayBudgetBar"));
    QVERIFY(bar != nullptr);
    const QImage image = bar->grab().toImage();
    const double scale = image.width() / double(bar->width());
    const auto colourAt = [&](double delayMs) {
      return image.pixelColor(int(bar->xOf(delayMs) * scale), int(bar->barRow() * scale));
    };
    // The opening values: a core delay of 50 ms, a local serialization of 16.
    QCOMPARE(colourAt(25), DelayBudgetBar::colourOf(DelayPart::kCoreDelay));
    QCOMPARE(colourAt(58), DelayBudgetBar::colourOf(DelayPart::kLocalSerialization));
    const double totalMs = panel().delay()->mouthToEar.meanMs;
    QCOMPARE(colourAt(totalMs - 10), DelayBudgetBar::colourOf(DelayPart::kJitterBuffer));
    QCOMPARE(colourAt(totalMs + 20), bar->palette().color(QPalette::Base));
  }

  // A run in which every packet is lost has no delay figures, but its R
  // terms still show.
  void runWithoutPlayedPacketsShowsTheTermsOnly() {
    auto* loss = control<QLineEdit>(QStringLiteral("CoreLossRate"));
    loss->setText(QStringLiteral("100"));
    control<QLineEdit>(QStringLiteral("linkfailinterval"))->setText(QStringLiteral("500"));
    pressRun();
    QVERIFY(!panel().delay().has_value());
    QVERIFY(panel().rating().has_value());
    const linkwright::RatingTerms& terms = *panel().rating();
    QCOMPARE(terms.packetLossPct, 100.0);
    QCOMPARE(field("RLQvalue"), QString::number(std::lround(terms.rLq)));
    QVERIFY(panel()
                .findChild<QLabel*>(QStringLiteral("delayHeadline"))
                ->text()
                .contains("no delay figures"));
    QCOMPARE(table("delayParts")->item(0, 1)->text(), QString());
    QCOMPARE(table("ratingTerms")->item(5, 2)->text(), panelNumberText(terms.rLq, 2, '.'));
    QCOMPARE(table("ratingTerms")->item(2, 1)->text(), QStringLiteral("Ppl 100.000 %"));
  }

  void numberTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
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
    QCOMPARE(panelNumberText(value, decimals, separator.at(0).toLatin1()), text);
  }
};

QTEST_MAIN(DelayBudgetPanelTest)
#include "delay_budget_panel_test.moc"
