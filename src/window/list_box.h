#pragma once

#include <QComboBox>
#include <cstddef>

#include "scenario/catalogue.h"
#include "scenario/scenario.h"

namespace linkwright {

// An editable drop-down list holding a catalogue's entries (text, with the
// value as item data). Typing into its edit field leaves no entry selected
// until an entry is picked again; a typed text equal to an entry's is still
// read as that entry.
class ListBox : public QComboBox {
  Q_OBJECT

 public:
  ListBox(Catalogue catalogue, QWidget* parent = nullptr);

  // Selects an entry as a pick would.
  void select(std::size_t index);

  // Shows a setting: its entry selected, or its typed text with none, as
  // if the user had typed it.
  void setSetting(const ListSetting& setting);

  // True while an entry is selected: none after typing, until a pick.
  bool hasEntrySelected() const;

  // The setting a run reads: the selected entry, the entry whose text was
  // typed exactly, or else the typed text.
  ListSetting setting() const;

 private:
  Catalogue catalogue_;
  bool typed_ = false;
  // Set while the edit field finishes editing: the combo box then selects an
  // entry whose text matches and reports it as activated, which is no pick.
  bool finishingEdit_ = false;
};

}  // namespace linkwright
