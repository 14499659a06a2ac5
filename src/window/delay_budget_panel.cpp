/*
 * Builds a separate window of four tabs (delay, rating, loss, capacity) whose tables are made
 * once, with a fixed number of rows and their labels in column 0, and are later filled in place.
 * showRun stores the run's delay figures, rating terms, R-CQ score and planning figures in
 * members. It then calls showParts, showRating, showStandard and showLoss, which read only those
 * members, so the members must be set first. showCapacity and clearCapacity fill the capacity tab
 * on their own, from a scenario rather than a run. Every figure goes through panelNumberText with
 * the caller's decimal separator.
 */
#include "window/delay_budget_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/shortest_number_text.h"
#include "engine/run_error.h"
#include "engine/run_set_up.h"
#include "report/fixed_decimals.h"
#include "report/loss_budget_rows.h"
#include "report/standard_rating_rows.h"
#include "window/delay_budget_bar.h"
#include "window/sortable_table_item.h"

namespace linkwright {

namespace {

constexpr int kMsDecimals = 1;
constexpr int kRDecimals = 2;
// The total row comes right after the last part row, so the parts table has kDelayPartCount + 1
// rows.
constexpr int kTotalRow = static_cast<int>(kDelayPartCount);
// The loss table's last row is its total, which buildLossTab makes bold.
constexpr int kLossTotalRow = static_cast<int>(kLossBudgetRowCount) - 1;

// Uses the view's length, so the text needs no terminating NUL.
QString latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Every cell gets an item up front, so later item(row, column) calls within the given size find
// one to write into. Column 0 holds the label and stretches; the figure columns are right-aligned
// and sized to their contents.
QTableWidget* addTable(QWidget* parent, const char* name, const QStringList& columns, int rows) {
  auto* table = new QTableWidget(rows, static_cast<int>(columns.size()), parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setHorizontalHeaderLabels(columns);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Copy (Ctrl+C or the context menu) takes the whole table, tab-separated.
  table->setSelectionMode(QAbstractItemView::NoSelection);
  // Tab passes the table by, but a click still gives it the focus.
  table->setFocusPolicy(Qt::ClickFocus);
  copyFullText(*table, [table] { return tableText(*table); });
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every row shows: the table is as tall as its rows.
  const int rowHeight = table->fontMetrics().height() + 6;
  table->verticalHeader()->setDefaultSectionSize(rowHeight);
  // The table is sized to show every row with no scroll bar. For example, a font 14 px high gives
  // 20 px rows, so 5 rows take 100 px plus the header, both frames and 4 px.
  table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rows * rowHeight +
                        2 * table->frameWidth() + 4);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < table->columnCount(); ++column) {
      auto* item = new QTableWidgetItem;
      if (column > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(row, column, item);
    }
  }
  return table;
}

// Writes only as many columns as there are texts, from column 0. Callers pass the label's own text
// back as the first entry so the label stays.
void setRow(QTableWidget* table, int row, const QStringList& texts) {
  for (int column = 0; column < texts.size(); ++column) {
    table->item(row, column)->setText(texts[column]);
  }
}

// Column 0 is skipped, so the row labels survive a clear.
void clearFigures(QTableWidget* table) {
  for (int row = 0; row < table->rowCount(); ++row) {
    for (int column = 1; column < table->columnCount(); ++column)
      table->item(row, column)->setText({});
  }
}

void setBold(QTableWidget* table, int row) {
  QFont bold = table->font();
  bold.setBold(true);
  for (int column = 0; column < table->columnCount(); ++column) {
    table->item(row, column)->setFont(bold);
  }
}

// Milliseconds get 1 decimal, percentages 3, and ratios, R terms and MOS 2. The return after the
// switch covers a value outside the listed cases.
int decimalsOf(StandardRowUnit unit) {
  switch (unit) {
    case StandardRowUnit::kMs:
      return kMsDecimals;
    case StandardRowUnit::kPercent:
      return 3;
    case StandardRowUnit::kRatio:
    case StandardRowUnit::kRTerm:
    case StandardRowUnit::kMos:
      return kRDecimals;
  }
  return kRDecimals;
}

// A share of `total` in per cent, "n/a" of nothing.
QString percentText(std::int64_t count, std::int64_t total, int decimals, char separator) {
  // For example, 3 of 1000 packets with 3 decimals gives "0.300 %". A total of 0 gives "n/a"
  // rather than a division by zero.
  if (total == 0) return QStringLiteral("n/a");
  return panelNumberText(100 * static_cast<double>(count) / static_cast<double>(total), decimals,
                         separator) +
         QStringLiteral(" %");
}

// A constant as its shortest text, with the window's separator.
QString constantText(double value, char separator) {
  // Every '.' in the shortest form becomes the window's separator, so the text matches the rest of
  // the panel.
  QString text = QString::fromStdString(shortestNumberText(value));
  text.replace(QLatin1Char('.'), QLatin1Char(separator));
  return text;
}

}  // namespace

QString panelNumberText(double value, int decimals, char decimalSeparator) {
  // The tables of the command line round the same way.
  return QString::fromStdString(fixedDecimalsText(value, decimals, decimalSeparator));
}

// The Qt::Window flag makes the panel a top-level window of its own even when it has a parent.
DelayBudgetPanel::DelayBudgetPanel(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("delayBudget"));
  setWindowTitle(QStringLiteral("Delay budget"));

  // Esc closes the window, as it closes a dialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("budgetTabs"));
  tabs->addTab(buildDelayTab(), QStringLiteral("Delay budget"));
  tabs->addTab(buildRatingTab(), QStringLiteral("Rating"));
  tabs->addTab(buildLossTab(), QStringLiteral("Loss"));
  tabs->addTab(buildCapacityTab(), QStringLiteral("Capacity"));
  layout->addWidget(tabs);
  // At least 760 px wide, or wider if the tabs ask for more; as tall as they ask.
  resize(std::max(760, sizeHint().width()), sizeHint().height());
}

QWidget* DelayBudgetPanel::buildDelayTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("delayTab"));
  auto* layout = new QVBoxLayout(page);
  headline_ = new QLabel(QStringLiteral("No run yet: press Run."), page);
  headline_->setObjectName(QStringLiteral("delayHeadline"));
  layout->addWidget(headline_);
  bar_ = new DelayBudgetBar(page);
  layout->addWidget(bar_);

  parts_ = addTable(page, "delayParts",
                    {QStringLiteral("Part"), QStringLiteral("Mean (ms)"),
                     QStringLiteral("95th pct (ms)"), QStringLiteral("Share")},
                    kTotalRow + 1);
  // Each part's row is its enum value, so the row order follows the DelayPart order. The
  // decoration uses the same colour as the part's stretch of the bar.
  for (const DelayPartInfo& info : kDelayPartTable) {
    QTableWidgetItem* label = parts_->item(static_cast<int>(info.part), 0);
    label->setText(latin1(info.label));
    label->setData(Qt::DecorationRole, DelayBudgetBar::colourOf(info.part));
  }
  parts_->item(kTotalRow, 0)->setText(QStringLiteral("Mouth-to-ear delay"));
  setBold(parts_, kTotalRow);
  layout->addWidget(parts_);

  verdict_ = new QLabel(page);
  verdict_->setObjectName(QStringLiteral("g114"));
  verdict_->setWordWrap(true);
  layout->addWidget(verdict_);

  layout->addStretch(1);
  return page;
}

QWidget* DelayBudgetPanel::buildRatingTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("ratingTab"));
  auto* layout = new QVBoxLayout(page);
  // The model's terms and, beside them, the standard's for the same call.
  auto* ratings = new QHBoxLayout;
  // Six rows, one for each label below; showRating fills rows 0 to 5 in this order.
  terms_ = addTable(page, "ratingTerms",
                    {QStringLiteral("R factor term"), QStringLiteral("Basis"),
                     QStringLiteral("R-LQ"), QStringLiteral("R-CQ")},
                    6);
  const QStringList termLabels{QStringLiteral("Base"),
                               QStringLiteral("Codec impairment Ie"),
                               QStringLiteral("Loss impairment"),
                               QStringLiteral("Delay impairment"),
                               QStringLiteral("Before the clamp to 0..100"),
                               QStringLiteral("R")};
  for (int row = 0; row < termLabels.size(); ++row) terms_->item(row, 0)->setText(termLabels[row]);
  ratings->addWidget(terms_, 1, Qt::AlignTop);

  standard_ = addTable(page, "standardRating",
                       {QStringLiteral("Standard rating"), latin1(kStandardRatingColumn),
                        latin1(kModelRatingColumn)},
                       static_cast<int>(kStandardRatingRowCount));
  // Called with empty figures only to get the row labels; the figures are filled by showStandard.
  const auto rows = standardRatingRows({}, {}, 0);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    standard_->item(static_cast<int>(row), 0)->setText(latin1(rows[row].label));
  }
  ratings->addWidget(standard_, 1, Qt::AlignTop);
  layout->addLayout(ratings);

  standardNote_ = new QLabel(page);
  standardNote_->setObjectName(QStringLiteral("standardNote"));
  standardNote_->setWordWrap(true);
  layout->addWidget(standardNote_);
  layout->addStretch(1);
  return page;
}

QWidget* DelayBudgetPanel::buildLossTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("lossTab"));
  auto* layout = new QVBoxLayout(page);
  lossHeadline_ = new QLabel(QStringLiteral("No run yet: press Run."), page);
  lossHeadline_->setObjectName(QStringLiteral("lossHeadline"));
  layout->addWidget(lossHeadline_);
  loss_ = addTable(page, "lossStages",
                   {QStringLiteral("Stage"), QStringLiteral("Packets"),
                    QStringLiteral("% of packets"), QStringLiteral("Share"), QStringLiteral("Any")},
                   static_cast<int>(kLossBudgetRowCount));
  // Called with an empty budget only for its labels; showLoss fills the figures.
  const auto rows = lossBudgetRows({});
  for (std::size_t row = 0; row < rows.size(); ++row) {
    loss_->item(static_cast<int>(row), 0)->setText(latin1(rows[row].label));
  }
  setBold(loss_, kLossTotalRow);
  layout->addWidget(loss_);
  auto* note = new QLabel(
      QStringLiteral("Packets: each lost packet at the first stage on the path that lost it. "
                     "Any: every stage that lost it, so a packet lost twice counts twice there. "
                     "Share: of the lost and discarded packets."),
      page);
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addStretch(1);
  return page;
}

QWidget* DelayBudgetPanel::buildCapacityTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("capacityTab"));
  auto* layout = new QVBoxLayout(page);
  capacityHeadline_ = new QLabel(QStringLiteral("No run yet: press Run."), page);
  capacityHeadline_->setObjectName(QStringLiteral("capacityHeadline"));
  capacityHeadline_->setWordWrap(true);
  layout->addWidget(capacityHeadline_);
  capacityLinks_ =
      addTable(page, "capacityLinks",
               {QStringLiteral("Link"), QStringLiteral("Type"), QStringLiteral("Framing"),
                QStringLiteral("Rate (kbit/s)"), QStringLiteral("Free (kbit/s)"),
                QStringLiteral("Bytes"), QStringLiteral("Call (kbit/s)"), QStringLiteral("Calls"),
                QStringLiteral("Calls in the rate"), QStringLiteral("Erlangs at 1 %")},
               4);
  layout->addWidget(capacityLinks_);
  capacityNote_ = new QLabel(
      QStringLiteral("One call, one direction. Bytes: one voice packet on the link with its "
                     "framing (Ethernet without preamble and gap). Free: the rate the link's "
                     "occupancy leaves. Calls: whole calls in the free rate; in the rate: in "
                     "the whole rate, as if voice went first. Erlangs: the busy-hour traffic "
                     "those calls take at 1 % blocking (Erlang B)."),
      page);
  capacityNote_->setObjectName(QStringLiteral("capacityNote"));
  capacityNote_->setWordWrap(true);
  layout->addWidget(capacityNote_);
  layout->addStretch(1);
  return page;
}

// A RunError raised while the request or the capacity is worked out empties the tab. The headline
// then shows the error's detail and capacity_ stays empty. Any other exception passes to the
// caller.
void DelayBudgetPanel::showCapacity(const Scenario& scenario, char separator) {
  try {
    CapacityRequest request;
    request.packetIntervalMs = packetIntervalOf(scenario).count();
    if (const VoiceHeaderRow* header = voiceHeaderOf(scenario)) request.header = *header;
    capacity_ = pathCapacity(scenario, request, separator);
  } catch (const RunError& error) {
    clearCapacity(QString::fromStdString(error.detail()));
    return;
  }
  // The count decides the noun: exactly 1 gives "call", and 0 or 2 or more give "calls".
  const PathCapacity& c = *capacity_;
  const auto exact = [separator](double value) { return constantText(value, separator); };
  capacityHeadline_->setText(
      QStringLiteral("%1 in %2 ms packets: %3 bytes of voice and %4 bytes of %5. The path fits "
                     "%6 %7 in its free rates.")
          .arg(latin1(c.codec), exact(c.packetIntervalMs), exact(c.payloadBytes),
               exact(c.headerBytes), latin1(c.header))
          .arg(c.callsThatFit())
          .arg(c.callsThatFit() == 1 ? QStringLiteral("call") : QStringLiteral("calls")));
  // One row per link, in the order of c.links.
  for (std::size_t i = 0; i < c.links.size(); ++i) {
    const LinkCapacity& link = c.links[i];
    setRow(
        capacityLinks_, static_cast<int>(i),
        {latin1(link.label), latin1(link.type), latin1(link.framing.name), exact(link.rateKbps),
         panelNumberText(link.freeKbps, 1, separator), exact(link.packetBytes),
         panelNumberText(link.callKbps, 1, separator), QString::number(link.callsAtFree),
         QString::number(link.callsAtShare), panelNumberText(link.offeredErlangs, 2, separator)});
  }
}

// Unlike clearFigures, this clears column 0 too, since the link rows have no fixed labels.
void DelayBudgetPanel::clearCapacity(const QString& reason) {
  capacity_.reset();
  capacityHeadline_->setText(reason);
  for (int row = 0; row < capacityLinks_->rowCount(); ++row) {
    for (int column = 0; column < capacityLinks_->columnCount(); ++column)
      capacityLinks_->item(row, column)->setText({});
  }
}

// The members are stored before any show* call because each of those reads them rather than the
// summary.
void DelayBudgetPanel::showRun(const RunSummary& summary, char decimalSeparator) {
  delay_ = summary.delay;
  rating_ = summary.results.rating;
  mosCq_ = summary.results.scores.mosCq;
  planning_ = summary.planning;
  // The bar gets the same optional; an empty one makes it draw the scale alone.
  bar_->setFigures(delay_);
  showParts(decimalSeparator);
  showRating(decimalSeparator);
  showStandard(decimalSeparator);
  showLoss(decimalSeparator);
}

void DelayBudgetPanel::showParts(char separator) {
  const auto ms = [separator](double value) {
    return panelNumberText(value, kMsDecimals, separator);
  };
  // A run with no played packet blanks every figure cell, including the total row, and leaves the
  // verdict empty.
  if (!delay_) {
    headline_->setText(QStringLiteral("The last run played no packet: it has no delay figures."));
    for (int row = 0; row <= kTotalRow; ++row) {
      for (int column = 1; column < parts_->columnCount(); ++column) {
        parts_->item(row, column)->setText({});
      }
    }
    verdict_->setText({});
    return;
  }
  const DelayFigures& delay = *delay_;
  const double totalMs = delay.mouthToEar.meanMs;
  const auto share = [&](double partMs) {
    // Each share is a mean part over the mean mouth-to-ear delay. For example, 30 ms of 120 ms
    // gives "25.0 %". A total of exactly 0 gives "n/a".
    return totalMs != 0
               ? panelNumberText(100 * partMs / totalMs, 1, separator) + QStringLiteral(" %")
               : QStringLiteral("n/a");
  };
  headline_->setText(QStringLiteral("Mean mouth-to-ear delay %1 ms over %2 played packets "
                                    "(median %3 ms, maximum %4 ms)")
                         .arg(ms(totalMs))
                         .arg(delay.playedPackets)
                         .arg(ms(delay.mouthToEar.p50Ms), ms(delay.mouthToEar.maxMs)));
  for (std::size_t part = 0; part < kDelayPartCount; ++part) {
    const PartFigures& figures = delay.parts[part];
    const int row = static_cast<int>(part);
    setRow(parts_, row,
           {parts_->item(row, 0)->text(), ms(figures.meanMs), ms(figures.p95Ms),
            share(figures.meanMs)});
  }
  // The total row's share is its own mean over itself, so it reads "100.0 %" whenever the total is
  // not 0.
  setRow(parts_, kTotalRow,
         {parts_->item(kTotalRow, 0)->text(), ms(totalMs), ms(delay.mouthToEar.p95Ms),
          share(totalMs)});
  // The band word comes from the figures' g114 value, so the label only reports the band those
  // figures hold.
  verdict_->setText(QStringLiteral("ITU-T G.114 planning band of the mean: %1 (acceptable up to "
                                   "150 ms, caution up to 400 ms, unacceptable above)")
                        .arg(latin1(g114Word(delay.g114))));
}

// Reads rating_ as showRun stored it just before.
void DelayBudgetPanel::showRating(char separator) {
  const RatingTerms& r = *rating_;
  const auto number = [separator](double value) {
    return panelNumberText(value, kRDecimals, separator);
  };
  // R-LQ and R-CQ share the base, codec and loss terms, so those rows repeat the value in both
  // columns. Impairments are shown negative because they are subtracted from R.
  setRow(terms_, 0, {terms_->item(0, 0)->text(), {}, number(r.baseR), number(r.baseR)});
  setRow(terms_, 1, {terms_->item(1, 0)->text(), {}, number(-r.codecIe), number(-r.codecIe)});
  setRow(terms_, 2,
         {terms_->item(2, 0)->text(),
          QStringLiteral("Ppl %1 %").arg(panelNumberText(r.packetLossPct, 3, separator)),
          number(-r.lossImpairment), number(-r.lossImpairment)});
  // The delay impairment enters only R-CQ, so the R-LQ cell shows "-". The Basis column gives the
  // delay it was worked from.
  setRow(terms_, 3,
         {terms_->item(3, 0)->text(),
          QStringLiteral("%1 ms").arg(panelNumberText(r.rDelayMs, kMsDecimals, separator)),
          QStringLiteral("-"), number(-r.delayImpairment)});
  // Row 4 holds the sums before clamping and row 5 the clamped R, so a clamp shows as a difference
  // between the two rows.
  setRow(terms_, 4,
         {terms_->item(4, 0)->text(), {}, number(r.rLqUnclamped), number(r.rCqUnclamped)});
  setRow(terms_, 5, {terms_->item(5, 0)->text(), {}, number(r.rLq), number(r.rCq)});
}

void DelayBudgetPanel::showStandard(char separator) {
  // With no planning figures, or planning figures without a standard rating, the table is blanked.
  // The note is empty in the first case and explains the missing packets in the second.
  const std::optional<StandardRating>& standard =
      planning_ ? planning_->standard : std::optional<StandardRating>();
  if (!standard) {
    clearFigures(standard_);
    standardNote_->setText(
        planning_ ? QStringLiteral("The last run played no packet: it has no standard rating.")
                  : QString());
    return;
  }
  // The model column shows "-" for a row the model has no counterpart for.
  const auto rows = standardRatingRows(*standard, *rating_, mosCq_);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StandardRatingRow& row = rows[i];
    const int decimals = decimalsOf(row.unit);
    setRow(standard_, static_cast<int>(i),
           {standard_->item(static_cast<int>(i), 0)->text(),
            panelNumberText(row.standard, decimals, separator),
            row.model ? panelNumberText(*row.model, decimals, separator) : QStringLiteral("-")});
  }
  // The codec's Ie and Bpl are shown as their shortest text rather than rounded, so the note
  // quotes them exactly.
  standardNote_->setText(
      QStringLiteral("G.107 with its default values (narrowband, A = 0): the delay is Ta, the mean "
                     "mouth-to-ear delay of the played packets; base Ro 94.77 less Is 1.41; the "
                     "codec's Ie %1 and Bpl %2 from ITU-T G.113 Appendix I; R not clamped. "
                     "R-CQ: the delay is the jitter buffer's running average of the network delay "
                     "after the last packet, plus the buffer; base 93; no burst ratio.")
          .arg(constantText(standard->codecIe, separator),
               constantText(standard->codecBpl, separator)));
}

void DelayBudgetPanel::showLoss(char separator) {
  // Without planning figures the run counted no loss; with them but no loss budget, the figures
  // came from a capture.
  if (!planning_ || !planning_->loss) {
    // A capture does not say where a missing packet went.
    lossHeadline_->setText(
        planning_ ? QStringLiteral("A capture does not say where its packets were lost.")
                  : QStringLiteral("The last run did not count its losses."));
    clearFigures(loss_);
    return;
  }
  const LossBudget& loss = *planning_->loss;
  lossHeadline_->setText(
      QStringLiteral("Where the loss comes from, over %1 packets").arg(loss.packets));
  // The packets lost or discarded are the base of the Share column. When none were, every share
  // reads "n/a".
  const std::int64_t impaired = loss.impairedPackets();
  const auto rows = lossBudgetRows(loss);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LossBudgetRow& row = rows[i];
    // The % column is over all packets and the Share column over the impaired ones. A row with no
    // everyStage count leaves the Any cell blank.
    setRow(loss_, static_cast<int>(i),
           {loss_->item(static_cast<int>(i), 0)->text(), QString::number(row.packets),
            percentText(row.packets, loss.packets, 3, separator),
            percentText(row.packets, impaired, 1, separator),
            row.everyStage ? QString::number(*row.everyStage) : QString()});
  }
}

}  // namespace linkwright
