#include "window/list_box.h"

#include <QLineEdit>
#include <QString>
#include <string>

namespace linkwright {

ListBox::ListBox(Catalogue catalogue, QWidget* parent) : QComboBox(parent), catalogue_(catalogue) {
  for (const CatalogueEntry& entry : catalogue_) {
    addItem(QString::fromUtf8(entry.text.data(), static_cast<qsizetype>(entry.text.size())),
            entry.value);
  }

  // Our slot must see editingFinished before the combo box's own handler, so
  // the edit field is connected before it is handed over, and again after.
  auto* edit = new QLineEdit(this);
  connect(edit, &QLineEdit::editingFinished, this, [this] { finishingEdit_ = true; });
  setLineEdit(edit);
  connect(edit, &QLineEdit::editingFinished, this, [this] { finishingEdit_ = false; });
  // Completion would turn typing into a silent pick.
  setCompleter(nullptr);
  setInsertPolicy(QComboBox::NoInsert);

  connect(edit, &QLineEdit::textEdited, this, [this] { typed_ = true; });
  connect(this, &QComboBox::activated, this, [this] {
    if (!finishingEdit_) typed_ = false;
  });
}

void ListBox::select(std::size_t index) {
  setCurrentIndex(static_cast<int>(index));
  typed_ = false;
}

void ListBox::setSetting(const ListSetting& setting) {
  if (setting.selected) {
    select(*setting.selected);
    return;
  }
  setEditText(QString::fromStdString(setting.text));
  typed_ = true;
}

bool ListBox::hasEntrySelected() const {
  return !typed_ && currentIndex() >= 0;
}

ListSetting ListBox::setting() const {
  if (hasEntrySelected()) {
    return ListSetting::entry(catalogue_, static_cast<std::size_t>(currentIndex()));
  }
  // Text typed exactly as an entry is that entry, as --set reads it.
  const std::string text = currentText().toStdString();
  for (std::size_t index = 0; index < catalogue_.size(); ++index) {
    if (catalogue_[index].text == text) return ListSetting::entry(catalogue_, index);
  }
  return ListSetting::typed(text);
}

}  // namespace linkwright
