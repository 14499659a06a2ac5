/*
 * Checks the table cell type. Its constructor takes the full text, a number of decimals, a
 * separator and a unit; text() gives the rounded form and toolTip() gives the full text. A text
 * that is not a number is shown as written, aligned left with no tooltip, and sorts after the
 * numbers. ranked() makes a cell that sorts by a given place number instead of by its text, and
 * sorting in a QTableWidget is checked for both kinds.
 */
#include <QTableWidget>
#include <QTest>
#include <string>
#include <vector>

#include "window/sortable_table_item.h"

using linkwright::SortableTableItem;

// A table cell of the study and summary tables: rounded for people, in full
// on hover, sorted by its value, whichever role is read first.
class SortableTableItemTest : public QObject {
  Q_OBJECT

 private slots:
  void showsRoundedWithTheFullTextOnHover_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("alignment");
    // The alignments are stored as int because textAlignment returns an int.
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("figure") << "2.93012" << 2 << "."
                            << ""
                            << "2.93"
                            << "2.93012" << right;
    // Rounded as the command line's tables round: 4.25 is exact, to even.
    QTest::newRow("comma") << "4,25" << 1 << ","
                           << ""
                           << "4,2"
                           << "4,25" << right;
    // A whole number gets no decimals: 303 asked for three places still shows as 303.
    QTest::newRow("count stays whole") << "303" << 3 << "."
                                       << ""
                                       << "303"
                                       << "303" << right;
    // Zero shows as a bare 0 however many places are asked for, here after rounding 1e-07 to three
    // places.
    QTest::newRow("rounds to zero") << "1e-07" << 3 << "."
                                    << ""
                                    << "0"
                                    << "1e-07" << right;
    // The unit follows after a space, and rounding keeps trailing zeros: 6.0312 at one place shows
    // as 6.0 ms.
    QTest::newRow("milliseconds") << "6.0312" << 1 << "."
                                  << "ms"
                                  << "6.0 ms"
                                  << "6.0312" << right;
    QTest::newRow("no loss") << "0" << 3 << "."
                             << "%"
                             << "0 %"
                             << "0" << right;
    // The separator applies to both reading and showing: 0,0491 is read as 0.0491 and shown as
    // 0,049 %.
    QTest::newRow("loss, comma") << "0,0491" << 3 << ","
                                 << "%"
                                 << "0,049 %"
                                 << "0,0491" << right;
    // The unit MOS is not added to the shown text.
    QTest::newRow("MOS takes no unit") << "4.2134" << 2 << "."
                                       << "MOS"
                                       << "4.21"
                                       << "4.2134" << right;
    // kAsWritten keeps the text as given, with no rounding.
    QTest::newRow("swept value as written") << "0.5" << int(SortableTableItem::kAsWritten) << "."
                                            << ""
                                            << "0.5"
                                            << "0.5" << right;
    // A word is shown as it is, with an empty tooltip, and aligned left rather than right.
    QTest::newRow("word") << "n/a" << 3 << "."
                          << "%"
                          << "n/a" << QString() << left;
  }
  void showsRoundedWithTheFullTextOnHover() {
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, separator);
    QFETCH(QString, unit);
    QFETCH(QString, shown);
    QFETCH(QString, toolTip);
    QFETCH(int, alignment);
    const std::string unitText = unit.toStdString();
    // The separator is passed as a single Latin-1 character.
    const char separatorChar = separator.at(0).toLatin1();
    // The tooltip first: the cell reads its text whichever role comes first.
    const SortableTableItem hovered(text, decimals, separatorChar, unitText);
    QCOMPARE(hovered.toolTip(), toolTip);
    QCOMPARE(hovered.text(), shown);
    // This second, fresh cell reads its text first, so both orders of the first read are covered.
    const SortableTableItem item(text, decimals, separatorChar, unitText);
    QCOMPARE(item.text(), shown);
    QCOMPARE(item.toolTip(), toolTip);
    QCOMPARE(item.textAlignment(), alignment);
  }

  // By value, not by text ("10" after "9.5"); words after numbers.
  void sortsByValue() {
    QTableWidget table(4, 1);
    const std::vector<QString> texts{"10", "n/a", "9.5", "-1"};
    for (int row = 0; row < 4; ++row) {
      // Built from just a text and one decimal; the separator and unit take the constructor's
      // default arguments.
      table.setItem(row, 0, new SortableTableItem(texts[std::size_t(row)], 1));
    }
    table.sortItems(0, Qt::AscendingOrder);
    QStringList order;
    for (int row = 0; row < 4; ++row) order << table.item(row, 0)->toolTip();
    // Sorting by value puts 9.5 before 10, which text order would reverse, and n/a comes last; the
    // word shows up in this list as its empty tooltip.
    QCOMPARE(order, (QStringList{"-1", "9.5", "10", QString()}));
    QCOMPARE(table.item(3, 0)->text(), QStringLiteral("n/a"));
  }

  // A list's entries by their place in the list, shown as written.
  void rankedEntriesSortByTheirPlace() {
    QTableWidget table(3, 1);
    // The second argument is the place that sorts; sorting these three texts as text would give a
    // different order.
    table.setItem(0, 0, SortableTableItem::ranked(QStringLiteral("100mS"), 5));
    table.setItem(1, 0, SortableTableItem::ranked(QStringLiteral("Disabled"), 0));
    table.setItem(2, 0, SortableTableItem::ranked(QStringLiteral("20mS"), 1));
    table.sortItems(0, Qt::AscendingOrder);
    QStringList order;
    for (int row = 0; row < 3; ++row) order << table.item(row, 0)->text();
    QCOMPARE(order, (QStringList{"Disabled", "20mS", "100mS"}));
    // Ranked cells are aligned left, like words, even though they sort by number.
    QCOMPARE(table.item(0, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
  }
};

QTEST_MAIN(SortableTableItemTest)
#include "sortable_table_item_test.moc"
