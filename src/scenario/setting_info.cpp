/*
 * Holds a fixed table of settings, each a control name, a caption, a kind and, for list settings,
 * the catalogue of its entries, and answers lookups over it. allSettings hands out the table
 * itself as a span in window order. findSetting scans it front to back and returns a copy of the
 * first row whose name matches. Nothing changes the table after start-up, so the two can be called
 * in any order.
 */
#include "scenario/setting_info.h"

#include <array>

namespace linkwright {

namespace {

// Rows follow the window's groups: local LAN, local access, core, remote access, remote LAN,
// endpoint, then zoom. If there were fewer initializers than the array's 26, the remaining rows
// would be value-initialized with an empty name.
constexpr std::array<SettingInfo, 26> kSettings{{
    {"LocalLan", "Local LAN type", SettingKind::kList, kLanTypes},
    {"LocalLanOccup", "Local LAN occupancy", SettingKind::kText, {}},
    {"LocalDuplex", "Local LAN duplex mismatch", SettingKind::kCheck, {}},
    {"LocalLink", "Local access link type", SettingKind::kList, kAccessLinkTypes},
    {"LocalAccOccup", "Local access occupancy", SettingKind::kText, {}},
    {"LocalQoSControl", "Local access QoS", SettingKind::kCheck, {}},
    {"Check1", "Local access MTU Size 500", SettingKind::kCheck, {}},
    {"Check2", "Local access MTU Size 1500", SettingKind::kCheck, {}},
    {"Base_Delay", "Core delay", SettingKind::kText, {}},
    {"Jitter", "Core jitter", SettingKind::kText, {}},
    {"CoreLossRate", "Core loss", SettingKind::kText, {}},
    {"routeflap", "Route flap", SettingKind::kList, kRouteFlapSizes},
    {"routeflapinterval", "Route flap interval", SettingKind::kText, {}},
    {"linkfail", "Link failures", SettingKind::kList, kLinkFailureDurations},
    {"linkfailinterval", "Link failure interval", SettingKind::kText, {}},
    {"RemoteLink", "Remote access link type", SettingKind::kList, kAccessLinkTypes},
    {"RemoteAccOccup", "Remote access occupancy", SettingKind::kText, {}},
    {"RemoteQoSControl", "Remote access QoS", SettingKind::kCheck, {}},
    {"Check3", "Remote access MTU Size 500", SettingKind::kCheck, {}},
    {"Check4", "Remote access MTU Size 1500", SettingKind::kCheck, {}},
    {"RemoteLAN", "Remote LAN type", SettingKind::kList, kLanTypes},
    {"RemoteLanOccup", "Remote LAN occupancy", SettingKind::kText, {}},
    {"RemoteDuplex", "Remote LAN duplex mismatch", SettingKind::kCheck, {}},
    {"codectype", "Codec", SettingKind::kList, kCodecs},
    {"jitterbuff", "Jitter buffer", SettingKind::kList, kJitterBufferSizes},
    {"hscale", "Zoom", SettingKind::kZoom, {}},
}};

}  // namespace

std::span<const SettingInfo> allSettings() { return kSettings; }

// Byte-for-byte comparison, so a name differing only in case finds nothing. The row is returned by
// value; its string views point at string literals, which live for the whole program.
std::optional<SettingInfo> findSetting(std::string_view name) {
  for (const SettingInfo& info : kSettings) {
    if (info.name == name) return info;
  }
  return std::nullopt;
}

}  // namespace linkwright
