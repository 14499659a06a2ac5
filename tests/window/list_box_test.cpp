/*
 * Checks the editable list box built from a catalogue of text-and-value entries. Each test gets a
 * fresh box over three entries, with the middle one selected and shown on screen. The tests type
 * into its line edit, end the typing in different ways, or pick from the popup or with the arrow
 * keys. They then read back setting(), whose optional index and text tell whether the text reads
 * as an entry. hasEntrySelected() is checked apart from setting(): a typed text equal to an
 * entry's still leaves no entry selected.
 */
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <array>

#include "scenario/catalogue.h"
#include "window/list_box.h"

using linkwright::ListBox;

namespace {

// A list of the test's own: the list box knows nothing of any one setting.
constexpr std::array<linkwright::CatalogueEntry, 3> kSizes{{
    {"Small", 10},
    {"Medium", 20},
    {"Large", 30},
}};

}  // namespace

// A list as the window holds one, "Medium" selected.
class ListBoxTest : public QObject {
  Q_OBJECT

 private:
  // Owned here so cleanup() destroys the box between tests; init() makes a new one, so no typed
  // text carries from one test into the next.
  std::unique_ptr<ListBox> list_;

  // Selecting all first makes the keys replace the line edit's text rather than add to it, so the
  // box ends holding exactly `text`.
  void typeInto(const QString& text) {
    list_->lineEdit()->selectAll();
    QTest::keyClicks(list_->lineEdit(), text);
  }

 private slots:
  void init() {
    list_ = std::make_unique<ListBox>(kSizes);
    list_->select(1);
    list_->show();
    // Waits until the box is on screen before any key click or popup is sent to it.
    QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
  }
  void cleanup() { list_.reset(); }

  void holdsTheCatalogueWithValues() {
    QCOMPARE(list_->count(), 3);
    QCOMPARE(list_->itemText(0), QStringLiteral("Small"));
    QCOMPARE(list_->itemData(0).toInt(), 10);
    QCOMPARE(list_->itemText(2), QStringLiteral("Large"));
    QCOMPARE(list_->itemData(2).toInt(), 30);
    QVERIFY(list_->isEditable());
  }

  void selectedEntryIsTheSetting() {
    const linkwright::ListSetting setting = list_->setting();
    QCOMPARE(setting.selected, std::optional<std::size_t>(1));
    QCOMPARE(setting.text, std::string("Medium"));
  }

  // How the typing ends must not matter: no entry is picked and nothing is
  // inserted into the list, but a text equal to an entry's is read as it.
  void typedText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("finish");  // 0 none, 1 Return, 2 focus leaves
    QTest::addColumn<int>("entry");   // the entry it reads as; -1 none
    QTest::newRow("other text") << "Huge" << 0 << -1;
    QTest::newRow("the selected entry's own text") << "Medium" << 0 << 1;
    QTest::newRow("another entry's text, Return") << "Large" << 1 << 2;
    QTest::newRow("another entry's text, focus leaves") << "Small" << 2 << 0;
    QTest::newRow("an entry's text in other case") << "large" << 1 << -1;
    QTest::newRow("an entry's text and a space") << "Large " << 1 << -1;
    QTest::newRow("empty, Return") << "" << 1 << -1;
  }
  void typedText() {
    QFETCH(QString, typed);
    QFETCH(int, finish);
    QFETCH(int, entry);
    list_->lineEdit()->setFocus();
    // keyClicks with an empty string sends no keys, so the empty case deletes the selected text
    // instead.
    if (typed.isEmpty()) {
      list_->lineEdit()->selectAll();
      QTest::keyClick(list_->lineEdit(), Qt::Key_Delete);
    } else {
      typeInto(typed);
    }
    if (finish == 1) QTest::keyClick(list_->lineEdit(), Qt::Key_Return);
    // Row value 2 emits the signal a line edit sends when the focus leaves it, without moving the
    // focus.
    if (finish == 2) emit list_->lineEdit()->editingFinished();

    // Whatever was typed, no entry is selected: a text equal to an entry's is read as that entry
    // in setting(), yet the entry is not selected. count() staying 3 shows that nothing was
    // inserted, even on Return.
    QVERIFY(!list_->hasEntrySelected());
    const linkwright::ListSetting setting = list_->setting();
    if (entry < 0) {
      QVERIFY(!setting.selected.has_value());
    } else {
      QCOMPARE(setting.selected, std::optional<std::size_t>(static_cast<std::size_t>(entry)));
    }
    // The setting's text is exactly what was typed, case and trailing space included; "Large "
    // keeps its space and reads as no entry.
    QCOMPARE(QString::fromStdString(setting.text), typed);
    QCOMPARE(list_->count(), 3);
  }

  void pickingFromThePopupSelectsAgain() {
    typeInto(QStringLiteral("Medium"));
    QVERIFY(!list_->hasEntrySelected());

    // The pick goes through the open list's view with Return, as a user chooses; row 2 is "Large".
    list_->showPopup();
    list_->view()->setCurrentIndex(list_->model()->index(2, 0));
    QTest::keyClick(list_->view(), Qt::Key_Return);

    // Picking selects an entry again and writes its text back into the line edit, replacing the
    // typed "Medium".
    QVERIFY(list_->hasEntrySelected());
    QCOMPARE(list_->setting().selected, std::optional<std::size_t>(2));
    QCOMPARE(list_->setting().text, std::string("Large"));
    QCOMPARE(list_->lineEdit()->text(), QStringLiteral("Large"));
  }

  // Picking the entry that was selected before the typing restores its text.
  void pickingTheSameEntryAgainRestoresIt() {
    typeInto(QStringLiteral("xyz"));
    list_->showPopup();
    list_->view()->setCurrentIndex(list_->model()->index(1, 0));
    QTest::keyClick(list_->view(), Qt::Key_Return);

    QCOMPARE(list_->setting().selected, std::optional<std::size_t>(1));
    QCOMPARE(list_->lineEdit()->text(), QStringLiteral("Medium"));
  }

  void arrowKeysPickAnEntry() {
    typeInto(QStringLiteral("xyz"));
    // Down after a typed text lands on index 2, one past the entry that was selected before the
    // typing (index 1).
    QTest::keyClick(list_.get(), Qt::Key_Down);
    QCOMPARE(list_->setting().selected, std::optional<std::size_t>(2));
    QCOMPARE(list_->setting().text, std::string("Large"));
  }
};

QTEST_MAIN(ListBoxTest)
#include "list_box_test.moc"
