#pragma once

#include <array>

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
