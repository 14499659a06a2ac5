#pragma once

#include <span>

#include "scenario/setting_registry.h"

class QGroupBox;
class QWidget;

namespace linkwright {

// A group with one labelled row per setting, its control of the setting's
// kind named by the setting's control name, as the classic form's own are:
// a list box of its catalogue, a text box, a check box or a scroll bar over
// its range. For settings that have no place in the classic layout.
QGroupBox* buildSettingsForm(std::span<const SettingInfo> settings, QWidget* parent);

// The same rows laid out on `holder` itself, which has no layout yet.
void addSettingRows(std::span<const SettingInfo> settings, QWidget* holder);

}  // namespace linkwright
