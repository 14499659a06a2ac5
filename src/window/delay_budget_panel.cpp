#include "window/delay_budget_panel.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "window/delay_budget_bar.h"
#include "window/sortable_table_item.h"

namespace linkwright {

namespace {

constexpr int kMsDecimals = 1;
constexpr int kRDecimals = 2;
constexpr int kTotalRow = static_cast<int>(kDelayPartCount);

QString latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QTableWidget* addTable(QWidget* parent, const char* name, const QStringList& columns, int rows) {
  auto* table = new QTableWidget(rows, static_cast<int>(columns.size()), parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setHorizontalHeaderLabels(columns);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Copy (Ctrl+C or the context menu) takes the whole table, tab-separated.
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::ClickFocus);
  copyFullText(*table, [table] { return tableText(*table); });
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every row shows: the table is as tall as its rows.
  const int rowHeight = table->fontMetrics().height() + 6;
  table->verticalHeader()->setDefaultSectionSize(rowHeight);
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

void setRow(QTableWidget* table, int row, const QStringList& texts) {
  for (int column = 0; column < texts.size(); ++column) {
    table->item(row, column)->setText(texts[column]);
  }
}

}  // namespace

QString panelNumberText(double value, int decimals, char decimalSeparator) {
  QString text = QString::number(value, 'f', decimals);
  const bool negativeZero =
      text.startsWith(QLatin1Char('-')) && std::all_of(text.begin() + 1, text.end(), [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('.');
      });
  if (negativeZero) text.remove(0, 1);
  text.replace(QLatin1Char('.'), QLatin1Char(decimalSeparator));
  return text;
}

DelayBudgetPanel::DelayBudgetPanel(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("delayBudget"));
  setWindowTitle(QStringLiteral("Delay budget"));

  // Esc closes the window, as it closes a dialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  auto* layout = new QVBoxLayout(this);
  headline_ = new QLabel(QStringLiteral("No run yet: press Run."), this);
  headline_->setObjectName(QStringLiteral("delayHeadline"));
  layout->addWidget(headline_);
  bar_ = new DelayBudgetBar(this);
  layout->addWidget(bar_);

  parts_ = addTable(this, "delayParts",
                    {QStringLiteral("Part"), QStringLiteral("Mean (ms)"),
                     QStringLiteral("95th pct (ms)"), QStringLiteral("Share")},
                    kTotalRow + 1);
  for (const DelayPartInfo& info : kDelayPartTable) {
    QTableWidgetItem* label = parts_->item(static_cast<int>(info.part), 0);
    label->setText(latin1(info.label));
    label->setData(Qt::DecorationRole, DelayBudgetBar::colourOf(info.part));
  }
  parts_->item(kTotalRow, 0)->setText(QStringLiteral("Mouth-to-ear delay"));
  QFont bold = parts_->font();
  bold.setBold(true);
  for (int column = 0; column < parts_->columnCount(); ++column) {
    parts_->item(kTotalRow, column)->setFont(bold);
  }
  layout->addWidget(parts_);

  verdict_ = new QLabel(this);
  verdict_->setObjectName(QStringLiteral("g114"));
  verdict_->setWordWrap(true);
  layout->addWidget(verdict_);

  terms_ = addTable(this, "ratingTerms",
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
  layout->addWidget(terms_);
  layout->addStretch(1);
  resize(640, sizeHint().height());
}

void DelayBudgetPanel::showRun(const std::optional<DelayFigures>& delay, const RatingTerms& rating,
                               char decimalSeparator) {
  delay_ = delay;
  rating_ = rating;
  bar_->setFigures(delay);
  showParts(decimalSeparator);
  showRating(decimalSeparator);
}

void DelayBudgetPanel::showParts(char separator) {
  const auto ms = [separator](double value) {
    return panelNumberText(value, kMsDecimals, separator);
  };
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
  setRow(parts_, kTotalRow,
         {parts_->item(kTotalRow, 0)->text(), ms(totalMs), ms(delay.mouthToEar.p95Ms),
          share(totalMs)});
  verdict_->setText(QStringLiteral("ITU-T G.114 planning band of the mean: %1 (acceptable up to "
                                   "150 ms, caution up to 400 ms, unacceptable above)")
                        .arg(latin1(g114Word(delay.g114))));
}

void DelayBudgetPanel::showRating(char separator) {
  const RatingTerms& r = *rating_;
  const auto number = [separator](double value) {
    return panelNumberText(value, kRDecimals, separator);
  };
  setRow(terms_, 0, {terms_->item(0, 0)->text(), {}, number(r.baseR), number(r.baseR)});
  setRow(terms_, 1, {terms_->item(1, 0)->text(), {}, number(-r.codecIe), number(-r.codecIe)});
  setRow(terms_, 2,
         {terms_->item(2, 0)->text(),
          QStringLiteral("Ppl %1 %").arg(panelNumberText(r.packetLossPct, 3, separator)),
          number(-r.lossImpairment), number(-r.lossImpairment)});
  setRow(terms_, 3,
         {terms_->item(3, 0)->text(),
          QStringLiteral("%1 ms").arg(panelNumberText(r.rDelayMs, kMsDecimals, separator)),
          QStringLiteral("-"), number(-r.delayImpairment)});
  setRow(terms_, 4,
         {terms_->item(4, 0)->text(), {}, number(r.rLqUnclamped), number(r.rCqUnclamped)});
  setRow(terms_, 5, {terms_->item(5, 0)->text(), {}, number(r.rLq), number(r.rCq)});
}

}  // namespace linkwright
