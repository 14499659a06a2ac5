/*
 * Puts each setting's help on its control as a tooltip and keeps every checked text box marked
 * while settingWarning reports a warning for its text. The constructor finds the controls by their
 * setting names, keeps the text boxes whose setting has a number rule, and checks each one on
 * every edit. A check puts that box's text into the scenario, marks or clears the box and records
 * the outcome in its "warned" property. warningsChanged is emitted only when the list gathered
 * from those properties differs from the one last emitted.
 */
#include "window/setting_marks.h"

#include <QLineEdit>
#include <QWidget>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "scenario/setting_registry.h"
#include "scenario/setting_warning.h"
#include "window/decimal_separator.h"

namespace linkwright {

namespace {

// Light enough to keep the text readable, distinct from the white of a box.
const QString kMarkedStyle = QStringLiteral("QLineEdit { background-color: #ffffc0; }");

QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString numberText(double value) {
  return QString::number(value, 'g', 10);
}

// The help line, then the unit and the values that make sense, where the
// setting has them.
QString helpText(const SettingInfo& setting) {
  QString text = fromView(setting.help);
  // Example result: the help line, then "Unit: ms", then "Meaningful values: from 0 to 100".
  if (!setting.unit.empty()) text += QStringLiteral("\nUnit: ") + fromView(setting.unit);
  if (setting.range) {
    const SettingRange& range = *setting.range;
    // "above" is used when the lowest bound itself is excluded. With no highest bound the line
    // ends after the lowest, as in "from 0".
    QString lowest = (range.lowestIncluded ? QStringLiteral("from ") : QStringLiteral("above ")) +
                     numberText(range.lowest);
    text += QStringLiteral("\nMeaningful values: ") + lowest +
            (range.highest ? QStringLiteral(" to ") + numberText(*range.highest) : QString());
  }
  return text;
}

}  // namespace

SettingMarks::SettingMarks(QWidget& window, std::function<Scenario()> settings)
    : QObject(&window), settings_(std::move(settings)) {
  for (const SettingInfo& setting : allSettings()) {
    auto* control = window.findChild<QWidget*>(
        QString::fromUtf8(setting.name.data(), static_cast<qsizetype>(setting.name.size())));
    if (control == nullptr) continue;
    control->setToolTip(helpText(setting));
    auto* edit = qobject_cast<QLineEdit*>(control);
    // Lists, check boxes and scroll bars keep only the help tooltip, and a text box whose setting
    // has no number rule is never marked.
    if (edit == nullptr || setting.rule == NumberRule::kNone) continue;
    boxes_.push_back({&setting, edit});
    // The lambda captures a copy of the box, because a later push_back may reallocate boxes_ and
    // leave a reference into it dangling.
    const Box box = boxes_.back();
    connect(edit, &QLineEdit::textChanged, this, [this, box] { check(box); });
  }
  // Marks the opening texts before any edit is made.
  refresh();
}

void SettingMarks::refresh() {
  for (const Box& box : boxes_) check(box);
}

void SettingMarks::check(const Box& box) {
  Scenario scenario = settings_ ? settings_() : Scenario{};
  // This needs a setting with a number rule to be a std::string member of Scenario; std::get
  // throws std::bad_variant_access for any other alternative.
  scenario.*std::get<std::string Scenario::*>(box.setting->member) = box.edit->text().toStdString();
  const std::string warning = settingWarning(*box.setting, scenario, decimalSeparatorOf());
  if (warning.empty()) {
    box.edit->setStyleSheet({});
    box.edit->setToolTip(helpText(*box.setting));
  } else {
    box.edit->setStyleSheet(kMarkedStyle);
    box.edit->setToolTip(QString::fromStdString(warning));
  }
  // warnings() reads this property, so its list follows the order of boxes_, which is the order of
  // allSettings.
  box.edit->setProperty("warned", !warning.empty());
  QStringList now = warnings();
  // Comparing with the last list keeps an edit that changes no warning from emitting the signal
  // again.
  if (now != lastWarnings_) {
    lastWarnings_ = now;
    emit warningsChanged(lastWarnings_);
  }
}

QStringList SettingMarks::warnings() const {
  QStringList list;
  for (const Box& box : boxes_) {
    if (box.edit->property("warned").toBool()) list << box.edit->toolTip();
  }
  return list;
}

}  // namespace linkwright
