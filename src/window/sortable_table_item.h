#pragma once

#include <QString>
#include <QTableWidgetItem>
#include <functional>
#include <optional>
#include <string_view>

class QTableWidget;

namespace linkwright {

// A table cell that shows a number rounded for people, its full text on
// hover, and sorts by its full value; a cell that holds no number shows and
// sorts by its text. The text is read when the cell is first shown or
// sorted: a study's table holds tens of thousands of cells, most never seen.
class SortableTableItem : public QTableWidgetItem {
 public:
  // `decimals` that shows a number as written: a count, a swept value.
  static constexpr int kAsWritten = -1;

  // `text` as the machine formats write it ("2.93012", "n/a"), with
  // `decimalSeparator`; shown with `decimals` decimals when it is a number
  // (a whole one stays whole), followed by `unit` where people read one
  // ("6.0 ms", "0 %"; see quantityText).
  SortableTableItem(const QString& text, int decimals, char decimalSeparator = '.',
                    std::string_view unit = {});

  // A word shown as written that sorts as `rank`: a list's entry by its
  // place in the list ("20mS" before "100mS").
  static SortableTableItem* ranked(const QString& text, double rank);

  QVariant data(int role) const override;
  bool operator<(const QTableWidgetItem& other) const override;

 private:
  void read() const;

  QString text_;
  int decimals_ = 0;
  char decimalSeparator_ = '.';
  std::string_view unit_;  // the figure catalogue's: lives as long as the program
  bool ranked_ = false;
  mutable bool read_ = false;
  mutable std::optional<double> value_;
  mutable QString shown_;
};

// Makes Copy (Ctrl+C) in `table` put `fullText()` on the clipboard: the
// rows as the exports write them, not as rounded for display.
void copyFullText(QTableWidget& table, std::function<QString()> fullText);

// The header and the cells of `table` as shown, tab-separated, one line a
// row: for a table whose cells are already its full text.
QString tableText(const QTableWidget& table);

}  // namespace linkwright
