#include "scenario/setting_registry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

namespace linkwright {

namespace {

using S = Scenario;
using K = SettingKind;

constexpr SettingRange kPercent{0, true, 100};
constexpr SettingRange kNotNegative{0, true, std::nullopt};
constexpr SettingRange kAboveZero{0, false, std::nullopt};
constexpr SettingRange kZoomSteps{2, true, 200};

constexpr SettingInfo list(std::string_view name, std::string_view label, Catalogue catalogue,
                           ListSetting S::*member) {
  return {name, label, K::kList, "", catalogue, member, std::nullopt, "", false};
}

constexpr SettingInfo text(std::string_view name, std::string_view label, std::string_view unit,
                           SettingRange range, std::string S::*member) {
  return {name, label, K::kText, unit, {}, member, range, "", false};
}

constexpr SettingInfo check(std::string_view name, std::string_view label, bool S::*member) {
  return {name, label, K::kCheck, "", {}, member, std::nullopt, "", false};
}

constexpr SettingInfo mtuBox(std::string_view name, std::string_view label, bool S::*member,
                             std::string_view partner, bool decidesPair) {
  return {name, label, K::kCheck, "", {}, member, std::nullopt, partner, decidesPair};
}

constexpr SettingInfo zoom(std::string_view name, std::string_view label, std::string_view unit,
                           SettingRange range, int S::*member) {
  return {name, label, K::kZoom, unit, {}, member, range, "", false};
}

constexpr std::array<SettingInfo, 26> kSettings{{
    // Local LAN
    list("LocalLan", "Local LAN type", kLanTypes, &S::localLanType),
    text("LocalLanOccup", "Local LAN occupancy", "%", kPercent, &S::localLanOccupancyPct),
    check("LocalDuplex", "Local LAN duplex mismatch", &S::localLanDuplexMismatch),
    // Local access link
    list("LocalLink", "Local access link type", kAccessLinkTypes, &S::localAccessLinkType),
    text("LocalAccOccup", "Local access occupancy", "%", kPercent, &S::localAccessOccupancyPct),
    check("LocalQoSControl", "Local access QoS", &S::localAccessQos),
    mtuBox("Check1", "Local access MTU Size 500", &S::localMtu500, "Check2", true),
    mtuBox("Check2", "Local access MTU Size 1500", &S::localMtu1500, "Check1", false),
    // Core IP network
    text("Base_Delay", "Core delay", "ms", kNotNegative, &S::coreDelayMs),
    text("Jitter", "Core jitter", "ms", kNotNegative, &S::coreJitterMs),
    text("CoreLossRate", "Core loss", "%", kPercent, &S::coreLossPct),
    list("routeflap", "Route flap", kRouteFlapSizes, &S::routeFlapStep),
    text("routeflapinterval", "Route flap interval", "s", kAboveZero, &S::routeFlapIntervalS),
    list("linkfail", "Link failures", kLinkFailureDurations, &S::linkFailureDuration),
    text("linkfailinterval", "Link failure interval", "s", kAboveZero, &S::linkFailureIntervalS),
    // Remote access link
    list("RemoteLink", "Remote access link type", kAccessLinkTypes, &S::remoteAccessLinkType),
    text("RemoteAccOccup", "Remote access occupancy", "%", kPercent, &S::remoteAccessOccupancyPct),
    check("RemoteQoSControl", "Remote access QoS", &S::remoteAccessQos),
    mtuBox("Check3", "Remote access MTU Size 500", &S::remoteMtu500, "Check4", true),
    mtuBox("Check4", "Remote access MTU Size 1500", &S::remoteMtu1500, "Check3", false),
    // Remote LAN
    list("RemoteLAN", "Remote LAN type", kLanTypes, &S::remoteLanType),
    text("RemoteLanOccup", "Remote LAN occupancy", "%", kPercent, &S::remoteLanOccupancyPct),
    check("RemoteDuplex", "Remote LAN duplex mismatch", &S::remoteLanDuplexMismatch),
    // Endpoint
    list("codectype", "Codec", kCodecs, &S::codec),
    list("jitterbuff", "Jitter buffer", kJitterBufferSizes, &S::jitterBuffer),
    // Plot zoom, in the scroll bar's range
    zoom("hscale", "Zoom", "tenths of a twip per packet", kZoomSteps, &S::zoom),
}};

constexpr const SettingInfo* lookUp(std::string_view name) {
  for (const SettingInfo& info : kSettings) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

// Front ends dispatch on the kind and on the member alike, so the two must agree.
static_assert(std::all_of(kSettings.begin(), kSettings.end(), [](const SettingInfo& info) {
  return static_cast<std::size_t>(info.kind) == info.member.index() &&
         info.catalogue.empty() == (info.kind != SettingKind::kList) &&
         info.range.has_value() == (info.kind == K::kText || info.kind == K::kZoom);
}));

static_assert(std::all_of(kSettings.begin(), kSettings.end(),
                          [](const SettingInfo& info) { return lookUp(info.name) == &info; }),
              "a control name is listed twice");

// Each box of a pair names the other, and exactly one of the two decides.
static_assert(std::all_of(kSettings.begin(), kSettings.end(), [](const SettingInfo& info) {
  if (info.partner.empty()) return !info.decidesPair;
  const SettingInfo* partner = lookUp(info.partner);
  return partner != nullptr && info.kind == K::kCheck && partner->partner == info.name &&
         partner->decidesPair != info.decidesPair;
}));

}  // namespace

std::span<const SettingInfo> allSettings() {
  return kSettings;
}

const SettingInfo* findSetting(std::string_view name) {
  return lookUp(name);
}

std::string settingValueText(const Scenario& scenario, const SettingInfo& setting) {
  return std::visit(
      [&](auto member) -> std::string {
        const auto& value = scenario.*member;
        using Member = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Member, ListSetting>) {
          return value.text;
        } else if constexpr (std::is_same_v<Member, std::string>) {
          return value;
        } else if constexpr (std::is_same_v<Member, bool>) {
          return value ? "1" : "0";
        } else {
          return std::to_string(value);
        }
      },
      setting.member);
}

std::string openingValueText(const SettingInfo& setting) {
  return settingValueText(Scenario{}, setting);
}

}  // namespace linkwright
