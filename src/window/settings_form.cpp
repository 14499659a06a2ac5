/*
 * Builds labelled form rows for a list of settings. Each row has one control, chosen by the
 * setting's kind and given the setting's name as its object name, so code that looks controls up
 * by name, as SettingMarks does, finds these ones as well.
 */
#include "window/settings_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>

#include "window/list_box.h"

namespace linkwright {

namespace {

QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* controlFor(const SettingInfo& setting, QWidget* parent) {
  switch (setting.kind) {
    case SettingKind::kList:
      return new ListBox(setting.catalogue, parent);
    case SettingKind::kText:
      return new QLineEdit(parent);
    case SettingKind::kCheck:
      return new QCheckBox(parent);
    case SettingKind::kZoom:
      break;
  }
  // kZoom, and any kind the switch does not return for, gets a horizontal scroll bar. The bounds
  // are truncated to int. With no highest bound the range shrinks to the lowest value alone
  // (lowest 10 gives 10 to 10). With no range the bar keeps Qt's default range.
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  if (setting.range) {
    const int lowest = static_cast<int>(setting.range->lowest);
    bar->setRange(lowest, static_cast<int>(setting.range->highest.value_or(lowest)));
  }
  return bar;
}

}  // namespace

void addSettingRows(std::span<const SettingInfo> settings, QWidget* holder) {
  // The layout is installed on holder itself, so holder must not have a layout already.
  auto* form = new QFormLayout(holder);
  for (const SettingInfo& setting : settings) {
    QWidget* control = controlFor(setting, holder);
    control->setObjectName(fromView(setting.name));
    form->addRow(fromView(setting.label), control);
  }
}

QGroupBox* buildSettingsForm(std::span<const SettingInfo> settings, QWidget* parent) {
  auto* group = new QGroupBox(parent);
  addSettingRows(settings, group);
  return group;
}

}  // namespace linkwright
