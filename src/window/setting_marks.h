#pragma once

#include <QObject>
#include <QStringList>
#include <vector>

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
  // `window` holds the settings' controls, named by their control names.
  explicit SettingMarks(QWidget& window);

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

  std::vector<Box> boxes_;
  QStringList lastWarnings_;
};

}  // namespace linkwright
