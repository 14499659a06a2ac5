#pragma once

#include <array>
#include <string_view>

#include "output/result_fields.h"

namespace linkwright {

// The classic form's two result groups.
enum class ResultGroup { kVoiceQuality, kPacketStatistics };

// A rectangle of the classic form, in twips.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// One item of the classic form's settings groups, in creation order, which is
// the drawing and Tab order: a group, a setting's control (by control name;
// the registry says what kind of control), or a label.
struct ClassicItem {
  enum class Kind { kGroup, kSetting, kLabel };
  Kind kind = Kind::kLabel;
  std::string_view name;  // group's object name, or the setting's control name
  std::string_view text;  // group's caption, label's text, check box's caption
  TwipsRect place;
};

namespace classic {
constexpr ClassicItem group(std::string_view name, std::string_view caption, TwipsRect place) {
  return {ClassicItem::Kind::kGroup, name, caption, place};
}
constexpr ClassicItem setting(std::string_view name, TwipsRect place,
                              std::string_view caption = {}) {
  return {ClassicItem::Kind::kSetting, name, caption, place};
}
constexpr ClassicItem label(std::string_view text, TwipsRect place) {
  return {ClassicItem::Kind::kLabel, {}, text, place};
}
}  // namespace classic

// The settings groups as the classic form lays them out. The remote groups
// mirror the local ones 5280 twips to the right, but not exactly: some of
// their labels and boxes are wider or lower, so each side is written out.
inline constexpr std::array kClassicSettingItems{
    classic::group("Frame3", "Local LAN", {720, 5280, 2415, 1815}),
    classic::setting("LocalLan", {840, 5640, 2175, 315}),
    classic::setting("LocalLanOccup", {840, 6120, 615, 285}),
    classic::label("Occupancy", {1560, 6120, 975, 255}),
    classic::setting("LocalDuplex", {840, 6600, 255, 255}),
    classic::label("Duplex mismatch", {1560, 6600, 1455, 375}),

    classic::group("Frame4", "Local Access", {720, 7200, 2415, 2295}),
    classic::setting("LocalLink", {840, 7560, 2175, 315}),
    classic::setting("LocalAccOccup", {840, 8040, 615, 285}),
    classic::label("Occupancy", {1560, 8040, 975, 255}),
    classic::setting("LocalQoSControl", {840, 8400, 1455, 375}, "QoS Enabled"),
    classic::setting("Check1", {840, 8760, 1335, 255}, "MTU Size 500"),
    classic::setting("Check2", {840, 9000, 1575, 375}, "MTU Size 1500"),

    classic::group("Frame5", "Core IP Network", {3360, 5880, 2415, 3615}),
    classic::setting("routeflap", {3480, 6240, 1095, 315}),
    classic::label("Route flap", {4680, 6240, 975, 375}),
    classic::setting("routeflapinterval", {3480, 6600, 855, 285}),
    classic::label("Interval (S)", {4680, 6600, 855, 375}),
    classic::setting("linkfail", {3480, 7200, 1095, 315}),
    classic::label("Link failures", {4680, 7200, 855, 375}),
    classic::setting("linkfailinterval", {3480, 7560, 855, 285}),
    classic::label("Interval (S)", {4680, 7560, 855, 375}),
    classic::setting("Base_Delay", {3480, 8280, 735, 285}),
    classic::label("Delay (mS)", {4320, 8280, 855, 495}),
    classic::setting("Jitter", {3480, 8640, 735, 285}),
    classic::label("Jitter (mS)", {4320, 8640, 735, 375}),
    classic::setting("CoreLossRate", {3480, 9000, 735, 285}),
    classic::label("Loss %", {4320, 9000, 735, 375}),

    classic::group("Frame7", "Remote LAN", {6000, 5280, 2415, 1815}),
    classic::setting("RemoteLAN", {6120, 5640, 2175, 315}),
    classic::setting("RemoteLanOccup", {6120, 6120, 615, 285}),
    classic::label("Occupancy", {6840, 6120, 1095, 255}),
    classic::setting("RemoteDuplex", {6120, 6600, 255, 255}),
    classic::label("Duplex mismatch", {6840, 6600, 1335, 375}),

    classic::group("Frame6", "Remote Access", {6000, 7200, 2415, 2295}),
    classic::setting("RemoteLink", {6120, 7560, 2175, 315}),
    classic::setting("RemoteAccOccup", {6120, 8040, 615, 285}),
    classic::label("Occupancy", {6840, 8040, 1095, 255}),
    classic::setting("RemoteQoSControl", {6120, 8280, 1575, 495}, "QoS Enabled"),
    classic::setting("Check3", {6120, 8760, 1935, 255}, "MTU Size 500"),
    classic::setting("Check4", {6120, 9120, 1935, 255}, "MTU Size 1500"),

    classic::group("Frame2", "Endpoint Configuration", {8640, 7080, 2415, 1695}),
    classic::setting("codectype", {8760, 7560, 1215, 315}),
    classic::label("Codec", {10080, 7560, 735, 255}),
    classic::setting("jitterbuff", {8760, 8160, 1215, 315}),
    classic::label("Jitter Buffer", {10080, 8160, 735, 375}),
};

// The zoom sits under the plots, outside the settings groups.
inline constexpr std::string_view kClassicZoomName = "hscale";

// Whether the classic form has a place for the setting of that control name.
constexpr bool hasClassicPlace(std::string_view name) {
  if (name == kClassicZoomName) return true;
  for (const ClassicItem& item : kClassicSettingItems) {
    if (item.kind == ClassicItem::Kind::kSetting && item.name == name) return true;
  }
  return false;
}

// Where the classic form shows a result field: its group, its place in the
// creation (and Tab) order, its label's and its box's rectangles.
struct ClassicResultPlace {
  ResultField field = ResultField::JitterLevel;
  ResultGroup group = ResultGroup::kPacketStatistics;
  int windowOrder = 0;
  TwipsRect labelPlace;
  TwipsRect boxPlace;
};

// The twelve in fill order.
inline constexpr std::array<ClassicResultPlace, kResultFieldCount> kClassicResultPlaces{{
    {ResultField::JitterLevel,
     ResultGroup::kPacketStatistics,
     4,
     {11520, 5040, 1095, 255},
     {12120, 5040, 1095, 285}},
    {ResultField::LossRate,
     ResultGroup::kPacketStatistics,
     6,
     {11520, 6120, 615, 375},
     {12120, 6000, 1095, 285}},
    {ResultField::DiscardRate,
     ResultGroup::kPacketStatistics,
     7,
     {11520, 6480, 615, 375},
     {12120, 6480, 1095, 285}},
    {ResultField::PeakJitter,
     ResultGroup::kPacketStatistics,
     5,
     {11520, 5520, 615, 375},
     {12120, 5520, 1095, 285}},
    {ResultField::BurstLossRate,
     ResultGroup::kPacketStatistics,
     8,
     {11520, 7080, 615, 375},
     {12120, 7200, 1095, 285}},
    {ResultField::BurstLength,
     ResultGroup::kPacketStatistics,
     9,
     {11520, 7560, 615, 495},
     {12120, 7680, 1095, 285}},
    {ResultField::GapLossRate,
     ResultGroup::kPacketStatistics,
     10,
     {11520, 8160, 495, 495},
     {12120, 8280, 1095, 285}},
    {ResultField::GapLength,
     ResultGroup::kPacketStatistics,
     11,
     {11520, 8760, 615, 495},
     {12120, 8760, 1095, 285}},
    {ResultField::RLQvalue,
     ResultGroup::kVoiceQuality,
     2,
     {11640, 3240, 495, 375},
     {12600, 3240, 615, 285}},
    {ResultField::RCQvalue,
     ResultGroup::kVoiceQuality,
     3,
     {11640, 3720, 615, 495},
     {12600, 3720, 615, 285}},
    {ResultField::MOSLQvalue,
     ResultGroup::kVoiceQuality,
     0,
     {11640, 2280, 615, 255},
     {12600, 2280, 615, 285}},
    {ResultField::MOSCQvalue,
     ResultGroup::kVoiceQuality,
     1,
     {11640, 2760, 615, 255},
     {12600, 2760, 615, 285}},
}};

}  // namespace linkwright
