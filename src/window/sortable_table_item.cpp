#include "window/sortable_table_item.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QTableWidget>
#include <functional>

namespace linkwright {

SortableTableItem::SortableTableItem(const QString& text, int decimals, char decimalSeparator)
    : QTableWidgetItem(text) {
  QString plain = text.trimmed();
  if (decimalSeparator != '.') plain.replace(QLatin1Char(decimalSeparator), QLatin1Char('.'));
  bool number = false;
  const double value = plain.toDouble(&number);
  if (!number) {
    setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return;
  }
  value_ = value;
  // A count stays whole; a figure is rounded as the catalogue shows it.
  const bool whole = !plain.contains(QLatin1Char('.')) && !plain.contains(QLatin1Char('e'));
  QString shown = whole ? plain : QString::number(value, 'f', decimals);
  if (decimalSeparator != '.') shown.replace(QLatin1Char('.'), QLatin1Char(decimalSeparator));
  setText(shown);
  setToolTip(text);
  setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

bool SortableTableItem::operator<(const QTableWidgetItem& other) const {
  const auto* sortable = dynamic_cast<const SortableTableItem*>(&other);
  if (sortable != nullptr && value_ && sortable->value_) return *value_ < *sortable->value_;
  // Numbers before texts such as "n/a".
  if (sortable != nullptr && value_.has_value() != sortable->value_.has_value()) {
    return value_.has_value();
  }
  return QTableWidgetItem::operator<(other);
}

void copyFullText(QTableWidget& table, std::function<QString()> fullText) {
  auto* copy = new QAction(QStringLiteral("Copy"), &table);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);
  QObject::connect(copy, &QAction::triggered, &table,
                   [fullText] { QGuiApplication::clipboard()->setText(fullText()); });
  table.addAction(copy);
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
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace linkwright
