#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "metrics/run_figures.h"
#include "output/result_fields.h"

namespace linkwright {

// Which way a figure moves when the call gets better.
enum class Better { kLower, kHigher };

// The window's two result groups.
enum class ResultGroup { kVoiceQuality, kPacketStatistics };

// A rectangle of the window's classic layout, in twips.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Everything the front ends know of one result field.
struct ResultFieldInfo {
  ResultField field = ResultField::JitterLevel;
  std::string_view name;       // control name: the table's column, --json's key
  std::string_view figureKey;  // the figure's key in --json "figures"
  std::string_view unit;       // of the figure: "ms", "%", "R", "MOS"
  std::string_view label;      // the window's label beside the box
  std::string_view meaning;    // one line on how the figure is computed
  std::string_view textForm;   // the form of the field's text (point separator), as a regex
  Better better = Better::kLower;
  std::optional<double> RunFigures::*optionalFigure = nullptr;  // one of the two is set
  double RunFigures::*figure = nullptr;
  ResultGroup group = ResultGroup::kPacketStatistics;
  int windowOrder = 0;  // creation order in the window, which is its Tab order
  TwipsRect labelPlace;
  TwipsRect boxPlace;
};

// The twelve fields in fill order.
inline constexpr std::array<ResultFieldInfo, kResultFieldCount> kResultFieldTable{{
    {ResultField::JitterLevel,
     "JitterLevel",
     "jitterMs",
     "ms",
     "Jitter",
     "mean of the jitter buffer's early plus late jitter estimates over the received packets",
     R"(n/a|[0-9]*\.[0-9]?mS)",
     Better::kLower,
     &RunFigures::jitterMs,
     nullptr,
     ResultGroup::kPacketStatistics,
     4,
     {11520, 5040, 1095, 255},
     {12120, 5040, 1095, 285}},
    {ResultField::LossRate,
     "LossRate",
     "lossPct",
     "%",
     "Loss",
     "share of the call's packets lost on the path",
     R"(n/a|[0-9]*\.[0-9]{0,3}%)",
     Better::kLower,
     &RunFigures::lossPct,
     nullptr,
     ResultGroup::kPacketStatistics,
     6,
     {11520, 6120, 615, 375},
     {12120, 6000, 1095, 285}},
    {ResultField::DiscardRate,
     "DiscardRate",
     "discardPct",
     "%",
     "Discard",
     "share of the call's packets that arrived but were discarded by the jitter buffer",
     R"(n/a|[0-9]*\.[0-9]{0,3}%)",
     Better::kLower,
     &RunFigures::discardPct,
     nullptr,
     ResultGroup::kPacketStatistics,
     7,
     {11520, 6480, 615, 375},
     {12120, 6480, 1095, 285}},
    {ResultField::PeakJitter,
     "PeakJitter",
     "peakJitterMs",
     "ms",
     "Peak Jitter",
     "running peak of the jitter estimate",
     R"([0-9]*\.[0-9]?mS)",
     Better::kLower,
     nullptr,
     &RunFigures::peakJitterMs,
     ResultGroup::kPacketStatistics,
     5,
     {11520, 5520, 615, 375},
     {12120, 5520, 1095, 285}},
    {ResultField::BurstLossRate,
     "BurstLossRate",
     "burstLossPct",
     "%",
     "Burst Loss %",
     "share of impaired packets within bursts: stretches where impairments lie at most 16 "
     "good packets apart",
     R"([0-9]+(\.[0-9])?)",
     Better::kLower,
     nullptr,
     &RunFigures::burstLossPct,
     ResultGroup::kPacketStatistics,
     8,
     {11520, 7080, 615, 375},
     {12120, 7200, 1095, 285}},
    {ResultField::BurstLength,
     "BurstLength",
     "burstLengthMs",
     "ms",
     "Burst Length",
     "mean length of a burst",
     R"([0-9]+)",
     Better::kLower,
     nullptr,
     &RunFigures::burstLengthMs,
     ResultGroup::kPacketStatistics,
     9,
     {11520, 7560, 615, 495},
     {12120, 7680, 1095, 285}},
    {ResultField::GapLossRate,
     "GapLossRate",
     "gapLossPct",
     "%",
     "Gap Loss %",
     "share of impaired packets in the gaps between bursts",
     R"([0-9]+(\.[0-9])?)",
     Better::kLower,
     nullptr,
     &RunFigures::gapLossPct,
     ResultGroup::kPacketStatistics,
     10,
     {11520, 8160, 495, 495},
     {12120, 8280, 1095, 285}},
    {ResultField::GapLength,
     "GapLength",
     "gapLengthMs",
     "ms",
     "Gap Length",
     "mean length of a gap between bursts",
     R"([0-9]+)",
     Better::kHigher,
     nullptr,
     &RunFigures::gapLengthMs,
     ResultGroup::kPacketStatistics,
     11,
     {11520, 8760, 615, 495},
     {12120, 8760, 1095, 285}},
    {ResultField::RLQvalue,
     "RLQvalue",
     "rLq",
     "R",
     "R-LQ",
     "listening quality: 93 less the codec's and the loss impairment, delay not charged",
     R"([0-9]+)",
     Better::kHigher,
     nullptr,
     &RunFigures::rLq,
     ResultGroup::kVoiceQuality,
     2,
     {11640, 3240, 495, 375},
     {12600, 3240, 615, 285}},
    {ResultField::RCQvalue,
     "RCQvalue",
     "rCq",
     "R",
     "R-CQ",
     "conversational quality: R-LQ less 0.1 per ms of delay above 100 ms",
     R"([0-9]+)",
     Better::kHigher,
     nullptr,
     &RunFigures::rCq,
     ResultGroup::kVoiceQuality,
     3,
     {11640, 3720, 615, 495},
     {12600, 3720, 615, 285}},
    {ResultField::MOSLQvalue,
     "MOSLQvalue",
     "mosLq",
     "MOS",
     "MOS-LQ",
     "mean opinion score from R-LQ",
     R"([0-9]\.[0-9])",
     Better::kHigher,
     nullptr,
     &RunFigures::mosLq,
     ResultGroup::kVoiceQuality,
     0,
     {11640, 2280, 615, 255},
     {12600, 2280, 615, 285}},
    {ResultField::MOSCQvalue,
     "MOSCQvalue",
     "mosCq",
     "MOS",
     "MOS-CQ",
     "mean opinion score from R-CQ",
     R"([0-9]\.[0-9])",
     Better::kHigher,
     nullptr,
     &RunFigures::mosCq,
     ResultGroup::kVoiceQuality,
     1,
     {11640, 2760, 615, 255},
     {12600, 2760, 615, 285}},
}};

inline const ResultFieldInfo& resultFieldInfo(ResultField field) {
  return kResultFieldTable[static_cast<std::size_t>(field)];
}

// The figure behind a field, if the run gives it.
inline std::optional<double> figureValue(const RunFigures& figures, const ResultFieldInfo& info) {
  if (info.optionalFigure != nullptr) return figures.*info.optionalFigure;
  return figures.*info.figure;
}

// The field whose control name is `name`, or nullptr.
inline const ResultFieldInfo* findResultField(std::string_view name) {
  for (const ResultFieldInfo& info : kResultFieldTable) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

}  // namespace linkwright
