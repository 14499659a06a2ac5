#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

#include "scenario/scenario.h"

class QLineEdit;
class QWidget;

namespace linkwright {

struct SettingInfo;

// The help line of each setting as its control's tooltip, and on each text
// box a mark (a light yellow background, the warning as tooltip) while its
// text would be read other than as typed. Marks follow every edit.
class SettingMarks : public QObject {
  Q_OBJECT

 public:
  // `window` holds the settings' controls, named by their control names;
  // `settings` gives every setting as it stands, for a warning that reads
  // others beside its own (the calls against the links they share); without
  // it the others keep their opening values.
  explicit SettingMarks(QWidget& window, std::function<Scenario()> settings = {});

  // Marks or clears every text box, as its text stands now.
  void refresh();
  // The warnings of the marked boxes now, in the settings' order.
  QStringList warnings() const;

 signals:
  // The marked boxes' warnings changed (empty: none is marked).
  void warningsChanged(const QStringList& warnings);

 private:
  struct Box {
    const SettingInfo* setting;
    QLineEdit* edit;
  };
  void check(const Box& box);

  std::function<Scenario()> settings_;
  std::vector<Box> boxes_;
  QStringList lastWarnings_;
};

}  // namespace linkwright
