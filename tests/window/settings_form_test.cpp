/*
 * Checks that buildSettingsForm turns SettingInfo records into a group box laid out as a form,
 * with one labelled row per setting. Each control is named after its setting and is a widget class
 * chosen by the setting's kind. The four settings from newSettings cover the list, text, check and
 * zoom kinds, each bound to an existing Scenario member.
 */
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <memory>

#include "window/list_box.h"
#include "window/settings_form.h"

namespace {

using linkwright::CatalogueEntry;
using linkwright::Scenario;
using linkwright::ScenarioMember;
using linkwright::SettingInfo;
using linkwright::SettingKind;
using linkwright::SettingRange;

// Two catalogue entries for the list setting; the test reads the second one back by its text.
constexpr std::array<CatalogueEntry, 2> kSizes{{{"Small", 1}, {"Large", 2}}};

// Settings of every kind that the classic layout has no place for.
std::array<SettingInfo, 4> newSettings() {
  std::array<SettingInfo, 4> settings{};
  settings[0].name = "NewList";
  settings[0].label = "New list";
  settings[0].kind = SettingKind::kList;
  settings[0].catalogue = kSizes;
  settings[0].member = &Scenario::codec;
  settings[1].name = "NewText";
  settings[1].label = "New text";
  settings[1].kind = SettingKind::kText;
  settings[1].member = &Scenario::coreDelayMs;
  settings[2].name = "NewCheck";
  settings[2].label = "New check";
  settings[2].kind = SettingKind::kCheck;
  settings[2].member = &Scenario::localAccessQos;
  settings[3].name = "NewZoom";
  settings[3].label = "New zoom";
  settings[3].kind = SettingKind::kZoom;
  // The range's first and last values become the zoom scroll bar's minimum and maximum, 4 and 40.
  settings[3].range = SettingRange{4, true, 40};
  settings[3].member = &Scenario::zoom;
  return settings;
}

}  // namespace

class SettingsFormTest : public QObject {
  Q_OBJECT

 private slots:
  void givesEachSettingALabelledControlOfItsKindByName() {
    const auto settings = newSettings();
    // With a null parent the unique_ptr owns the group, and the group's child controls go with it.
    std::unique_ptr<QGroupBox> group(linkwright::buildSettingsForm(settings, nullptr));
    auto* list = group->findChild<linkwright::ListBox*>(QStringLiteral("NewList"));
    QVERIFY(list != nullptr);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(1), QStringLiteral("Large"));
    QVERIFY(group->findChild<QLineEdit*>(QStringLiteral("NewText")) != nullptr);
    QVERIFY(group->findChild<QCheckBox*>(QStringLiteral("NewCheck")) != nullptr);
    auto* zoom = group->findChild<QScrollBar*>(QStringLiteral("NewZoom"));
    QVERIFY(zoom != nullptr);
    QCOMPARE(zoom->minimum(), 4);
    QCOMPARE(zoom->maximum(), 40);

    auto* form = qobject_cast<QFormLayout*>(group->layout());
    QVERIFY(form != nullptr);
    // Exactly one row per setting, with no extra rows.
    QCOMPARE(form->rowCount(), 4);
    // labelForField finds the label in the same row as the control, and that label carries the
    // text from SettingInfo::label.
    auto* label = qobject_cast<QLabel*>(form->labelForField(group->findChild<QWidget*>("NewText")));
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), QStringLiteral("New text"));
  }
};

QTEST_MAIN(SettingsFormTest)
#include "settings_form_test.moc"
