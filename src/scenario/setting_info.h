#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "scenario/catalogue.h"

namespace linkwright {

enum class SettingKind { kList, kText, kCheck, kZoom };

// What the front ends and error messages need to know about a setting.
struct SettingInfo {
  std::string_view name;     // the control name, e.g. "LocalLanOccup"
  std::string_view caption;  // how a user knows it, e.g. "Local LAN occupancy"
  SettingKind kind = SettingKind::kText;
  Catalogue catalogue;  // empty unless kind is kList
};

// Every setting in the order of the window's groups.
std::span<const SettingInfo> allSettings();

// The setting of that control name, if there is one.
std::optional<SettingInfo> findSetting(std::string_view name);

}  // namespace linkwright
