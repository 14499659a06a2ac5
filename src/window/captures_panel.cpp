/*
 * Fills a table with one row per rated RTP stream and reports which row the user activates.
 * showStreams rebuilds every row from the streams and their call numbers. It stores each row's
 * index in the streams vector in the Call cell's user data, so after any column sort an activation
 * still emits the index the caller listed. QuantityItem lets count, time and rating cells show
 * formatted text while sorting by their numbers. sizeHint widens the panel to the column widths
 * that showStreams resized to, limited by the screen.
 */
#include "window/captures_panel.h"

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "capture/capture_reader.h"
#include "report/capture_file_rating.h"
#include "run/figure_catalogue.h"
#include "window/delay_budget_panel.h"
#include "window/sortable_table_item.h"

namespace linkwright {

namespace {

// The table's column order; kColumnCount sizes the table, so a new column here also needs a header
// label in the constructor and a cell in showStreams.
enum Column {
  kCall,
  kStream,
  kSsrc,
  kEncoding,
  kInterval,
  kReceived,
  kLost,
  kDiscarded,
  kJitter,
  kMosCq,
  kMosStandard,
  kRatedAs,
  kColumnCount
};

const FigureInfo& mosCqFigure() {
  return fieldFigure(ResultField::MOSCQvalue);
}

const FigureInfo& mosStandardFigure() {
  // The lookup is dereferenced directly, so this relies on the catalogue holding a figure of this
  // name.
  return *findFigure("MOSStandard");
}

const FigureInfo& discardFigure() {
  return fieldFigure(ResultField::DiscardRate);
}

QString fromStd(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A quantity shown for people ("6.0 ms", "2 (1.0 %)") that sorts by its
// value and stands right-aligned, as a number does.
class QuantityItem final : public SortableTableItem {
 public:
  // The base item holds the value written with 17 significant digits, which keeps distinct doubles
  // distinct as keys; shown_ is only what the cell displays.
  QuantityItem(double value, const QString& shown)
      : SortableTableItem(QString::number(value, 'g', 17), kAsWritten), shown_(shown) {}

  QVariant data(int role) const override {
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return shown_;
      // No tooltip for these cells, whatever the base item would give for this role.
      case Qt::ToolTipRole:
        return QVariant();
      default:
        return SortableTableItem::data(role);
    }
  }

 private:
  QString shown_;
};

QString percentText(double percent, char separator) {
  // Nothing lost reads as nothing, not as a rounded figure.
  return percent == 0 ? QStringLiteral("0 %") : panelNumberText(percent, 1, separator) + " %";
}

QString msText(double ms, char separator) {
  return panelNumberText(ms, 1, separator) + QStringLiteral(" ms");
}

// For example, a count of 12 with a share of 1.0 reads as the grouped count followed by the
// percentage in brackets, and it sorts by 12, not by its text.
QTableWidgetItem* countWithShare(std::int64_t count, double percent, char separator) {
  return new QuantityItem(
      static_cast<double>(count),
      QStringLiteral("%1 (%2)").arg(fromStd(groupedCount(count)), percentText(percent, separator)));
}

QTableWidgetItem* figureCell(const FigureInfo& figure, const RatedStream& stream, char separator) {
  // A stream that is not rated, or a figure that has no value for this summary, gets an empty cell
  // instead of a zero.
  const std::optional<double> value = stream.notRated ? std::nullopt : figure.value(stream.summary);
  if (!value) return new SortableTableItem(QString(), SortableTableItem::kAsWritten);
  return new QuantityItem(*value, panelNumberText(*value, figure.decimals, separator));
}

}  // namespace

CapturesPanel::CapturesPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("captures"));
  heading_ =
      new QLabel(QStringLiteral("File → Rate Capture… lists a capture's streams here."), this);
  heading_->setObjectName(QStringLiteral("capturesHeading"));
  heading_->setWordWrap(true);
  table_ = new QTableWidget(0, kColumnCount, this);
  table_->setObjectName(QStringLiteral("captureStreams"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Call"), QStringLiteral("Stream"), QStringLiteral("SSRC"),
       QStringLiteral("Encoding"), QStringLiteral("Interval"), QStringLiteral("Received"),
       QStringLiteral("Lost"), QStringLiteral("Discarded"), QStringLiteral("Jitter"),
       fromStd(mosCqFigure().label), fromStd(mosStandardFigure().label),
       QStringLiteral("Rated as")});
  table_->horizontalHeader()->setStretchLastSection(true);
  copyFullText(*table_, [this] { return tableText(*table_); });
  // Double-click and Return both activate.
  connect(table_, &QTableWidget::activated, this, [this](const QModelIndex& index) {
    // Reads the Call cell of the activated row, whichever column was clicked; its user data is the
    // listed index, which survives sorting, while the visual row does not.
    const QTableWidgetItem* call = table_->item(index.row(), kCall);
    if (call != nullptr) emit streamActivated(call->data(Qt::UserRole).toInt());
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(table_, 1);
}

void CapturesPanel::showStreams(const QString& heading, const std::vector<RatedStream>& streams,
                                const std::vector<int>& calls, char decimalSeparator) {
  const char s = decimalSeparator;
  heading_->setText(heading);
  // Sorting stays off while rows fill: with it on, each setItem could re-sort and move the row
  // being filled, so the later cells of a stream would land on another stream's row.
  table_->setSortingEnabled(false);
  // clearContents keeps the header labels set in the constructor; setRowCount then fits the row
  // count to the new streams, and an empty vector leaves none.
  table_->clearContents();
  table_->setRowCount(static_cast<int>(streams.size()));
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const RatedStream& stream = streams[i];
    const CaptureStreamId& id = stream.id;
    const CaptureStreamFigures& c = stream.capture;
    const int row = static_cast<int>(i);
    // Ranked by its row, so that a pair keeps its order when sorted by call.
    QTableWidgetItem* call =
        SortableTableItem::ranked(QString::number(calls.at(i)), static_cast<double>(i));
    // This index, not the row's position on screen, is what activation emits after any sort.
    call->setData(Qt::UserRole, row);
    table_->setItem(row, kCall, call);
    auto* name = new QTableWidgetItem(
        fromStd(captureEndpointText(id.sourceAddress, id.sourcePort)) + QStringLiteral(" → ") +
        fromStd(captureEndpointText(id.destinationAddress, id.destinationPort)));
    name->setToolTip(fromStd(captureStreamName(id)));
    table_->setItem(row, kStream, name);
    char ssrc[16];
    // The SSRC as eight hex digits with leading zeros; the 16-byte buffer holds its 10 characters
    // and the terminator.
    std::snprintf(ssrc, sizeof ssrc, "0x%08x", static_cast<unsigned>(id.ssrc));
    table_->setItem(row, kSsrc, new QTableWidgetItem(QString::fromLatin1(ssrc)));
    // When no encoding name is known, the RTP payload type number is shown instead, e.g. "PT 96".
    table_->setItem(row, kEncoding,
                    new QTableWidgetItem(stream.media.encoding.empty()
                                             ? QStringLiteral("PT %1").arg(id.payloadType)
                                             : fromStd(stream.media.encoding)));
    // A stream with no packet interval gets an empty cell; the cast gives both branches of the
    // conditional one type.
    table_->setItem(row, kInterval,
                    stream.packetIntervalMs
                        ? static_cast<QTableWidgetItem*>(new QuantityItem(
                              *stream.packetIntervalMs, msText(*stream.packetIntervalMs, s)))
                        : new SortableTableItem(QString(), SortableTableItem::kAsWritten));
    table_->setItem(
        row, kReceived,
        new QuantityItem(static_cast<double>(c.received), fromStd(groupedCount(c.received))));
    // For example, 30 lost of 1,500 expected is 2.0 %; with nothing expected the share is 0
    // instead of a division by zero, and percentText writes it as "0 %".
    const double lostPercent =
        c.expected > 0 ? 100.0 * static_cast<double>(c.lost) / static_cast<double>(c.expected) : 0;
    table_->setItem(row, kLost, countWithShare(c.lost, lostPercent, s));
    // The discard count comes from the rating, so a stream that is not rated shows a blank cell; a
    // rated stream with no discard figure shows 0 %.
    if (stream.notRated) {
      table_->setItem(row, kDiscarded,
                      new SortableTableItem(QString(), SortableTableItem::kAsWritten));
    } else {
      table_->setItem(row, kDiscarded,
                      countWithShare(stream.summary.results.counters.discardedCount,
                                     discardFigure().value(stream.summary).value_or(0), s));
    }
    table_->setItem(row, kJitter, new QuantityItem(c.jitterMs, msText(c.jitterMs, s)));
    table_->setItem(row, kMosCq, figureCell(mosCqFigure(), stream, s));
    table_->setItem(row, kMosStandard, figureCell(mosStandardFigure(), stream, s));
    table_->setItem(row, kRatedAs,
                    new QTableWidgetItem(stream.notRated ? QStringLiteral("not rated: ") +
                                                               fromStd(*stream.notRated)
                                                         : fromStd(stream.codecName)));
  }
  // Listed in call order until the user sorts.
  table_->horizontalHeader()->setSortIndicator(kCall, Qt::AscendingOrder);
  // Turning sorting on here orders the rows by the Call indicator set above, once every cell is in
  // place.
  table_->setSortingEnabled(true);
  // sizeHint adds up these new widths, so updateGeometry below lets the layout ask for the panel's
  // new size.
  table_->resizeColumnsToContents();
  // After the sort, the row selected is one of the lowest call's streams.
  if (!streams.empty()) table_->selectRow(0);
  updateGeometry();
}

// For example, columns summing 900 px, a 1 px frame, a 15 px scroll bar and 9 px margins on each
// side give 900 + 2 + 15 + 18 = 935 px. That width is cut to 90 % of the screen if wider, but
// never goes below the layout's own hint.
QSize CapturesPanel::sizeHint() const {
  int columns = 0;
  for (int column = 0; column < table_->columnCount(); ++column) {
    columns += table_->horizontalHeader()->sectionSize(column);
  }
  const QMargins margins = layout()->contentsMargins();
  int width = columns + 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width() +
              margins.left() + margins.right();
  if (screen() != nullptr) width = std::min(width, screen()->availableGeometry().width() * 9 / 10);
  return QSize(std::max(width, QWidget::sizeHint().width()), QWidget::sizeHint().height());
}

}  // namespace linkwright
