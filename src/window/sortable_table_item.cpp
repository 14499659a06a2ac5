/*
 * Table cells are parsed lazily. read() runs once, on the first data() or comparison, and caches
 * the number and the display text in mutable members. data() answers the display, tooltip and
 * alignment roles from that cache, and operator< compares the cached values. A ranked cell skips
 * parsing and starts out with its rank as its value. The free functions give a table a full-text
 * Copy action and dump a table's shown text as tab-separated lines.
 */
#include "window/sortable_table_item.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QTableWidget>
#include <functional>

#include "report/fixed_decimals.h"

namespace linkwright {

SortableTableItem::SortableTableItem(const QString& text, int decimals, char decimalSeparator,
                                     std::string_view unit)
    : text_(text), decimals_(decimals), decimalSeparator_(decimalSeparator), unit_(unit) {}

SortableTableItem* SortableTableItem::ranked(const QString& text, double rank) {
  // Marking the cell as already read keeps read() from ever replacing the rank. ranked_ withholds
  // the tooltip and the right alignment, so the word looks like text but sorts by its rank.
  auto* item = new SortableTableItem(text, kAsWritten);
  item->ranked_ = true;
  item->read_ = true;
  item->value_ = rank;
  item->shown_ = text;
  return item;
}

void SortableTableItem::read() const {
  if (read_) return;
  read_ = true;
  QString plain = text_.trimmed();
  if (decimalSeparator_ != '.') plain.replace(QLatin1Char(decimalSeparator_), QLatin1Char('.'));
  bool number = false;
  const double value = plain.toDouble(&number);
  // A text that is not a number, such as "n/a", leaves value_ empty, so the cell shows its text
  // and sorts as text.
  if (!number) {
    shown_ = text_;
    return;
  }
  value_ = value;
  // A count stays whole; a figure is rounded as the catalogue shows it.
  const bool whole = !plain.contains(QLatin1Char('.')) && !plain.contains(QLatin1Char('e'));
  // The text is kept as written, but the value stored above still drives sorting and the right
  // alignment.
  if (decimals_ == kAsWritten) {
    shown_ = text_;
    return;
  }
  shown_ =
      QString::fromStdString(quantityText(value, whole ? 0 : decimals_, unit_, decimalSeparator_));
}

QVariant SortableTableItem::data(int role) const {
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      read();
      return shown_;
    case Qt::ToolTipRole:
      read();
      // Only a non-ranked numeric cell shows its full text on hover, because only its display may
      // be rounded.
      return value_ && !ranked_ ? QVariant(text_) : QVariant();
    case Qt::TextAlignmentRole:
      read();
      return static_cast<int>(value_ && !ranked_ ? Qt::AlignRight | Qt::AlignVCenter
                                                 : Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return QTableWidgetItem::data(role);
  }
}

bool SortableTableItem::operator<(const QTableWidgetItem& other) const {
  read();
  const auto* sortable = dynamic_cast<const SortableTableItem*>(&other);
  if (sortable != nullptr) sortable->read();
  // Two numeric cells compare by value. A ranked cell's rank is compared with another cell's value
  // in the same way.
  if (sortable != nullptr && value_ && sortable->value_) return *value_ < *sortable->value_;
  // Numbers before texts such as "n/a".
  if (sortable != nullptr && value_.has_value() != sortable->value_.has_value()) {
    return value_.has_value();
  }
  // Texts, and cells that are not SortableTableItem, fall back to the base comparison of their
  // texts.
  return QTableWidgetItem::operator<(other);
}

void copyFullText(QTableWidget& table, std::function<QString()> fullText) {
  auto* copy = new QAction(QStringLiteral("Copy"), &table);
  copy->setShortcut(QKeySequence::Copy);
  // With WidgetShortcut, Ctrl+C fires only while the table has focus.
  copy->setShortcutContext(Qt::WidgetShortcut);
  QObject::connect(copy, &QAction::triggered, &table,
                   [fullText] { QGuiApplication::clipboard()->setText(fullText()); });
  table.addAction(copy);
  // ActionsContextMenu also shows the Copy action on right-click.
  table.setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString tableText(const QTableWidget& table) {
  QStringList lines;
  QStringList header;
  for (int column = 0; column < table.columnCount(); ++column) {
    const QTableWidgetItem* item = table.horizontalHeaderItem(column);
    header << (item != nullptr ? item->text() : QString());
  }
  lines << header.join(QLatin1Char('\t'));
  for (int row = 0; row < table.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < table.columnCount(); ++column) {
      const QTableWidgetItem* item = table.item(row, column);
      cells << (item != nullptr ? item->text() : QString());
    }
    lines << cells.join(QLatin1Char('\t'));
  }
  // The header line is always present, and every line ends in '\n', including the last one.
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace linkwright
