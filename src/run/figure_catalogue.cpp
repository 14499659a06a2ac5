#include "run/figure_catalogue.h"

#include <array>
#include <string>

namespace linkwright {

namespace {

using Read = std::optional<double> (*)(const RunSummary&);

template <std::optional<double> RunFigures::*member>
std::optional<double> optionalFigure(const RunSummary& run) {
  return run.results.figures.*member;
}

template <double RunFigures::*member>
std::optional<double> figure(const RunSummary& run) {
  return run.results.figures.*member;
}

// A run without played packets gives no mouth-to-ear figures, nor does one
// that was not asked for them.
std::optional<double> mouthToEarMean(const RunSummary& run) {
  if (!run.delay) return std::nullopt;
  return run.delay->mouthToEar.meanMs;
}

std::optional<double> mouthToEarP95(const RunSummary& run) {
  if (!run.delay) return std::nullopt;
  return run.delay->mouthToEar.p95Ms;
}

constexpr std::string_view kPercentForm = R"(n/a|[0-9]*\.[0-9]{0,3}%)";

constexpr std::array kCatalogue{
    FigureInfo{"JitterLevel", "jitterMs", "ms", "Jitter",
               "mean of the jitter buffer's early plus late jitter estimates over the received "
               "packets",
               Better::kLower, 1, ResultField::JitterLevel, R"(n/a|[0-9]*\.[0-9]?mS)",
               optionalFigure<&RunFigures::jitterMs>},
    FigureInfo{"LossRate", "lossPct", "%", "Loss", "share of the call's packets lost on the path",
               Better::kLower, 3, ResultField::LossRate, kPercentForm,
               optionalFigure<&RunFigures::lossPct>},
    FigureInfo{"DiscardRate", "discardPct", "%", "Discard",
               "share of the call's packets that arrived but were discarded by the jitter buffer",
               Better::kLower, 3, ResultField::DiscardRate, kPercentForm,
               optionalFigure<&RunFigures::discardPct>},
    FigureInfo{"PeakJitter", "peakJitterMs", "ms", "Peak Jitter",
               "running peak of the jitter estimate", Better::kLower, 1, ResultField::PeakJitter,
               R"([0-9]*\.[0-9]?mS)", figure<&RunFigures::peakJitterMs>},
    FigureInfo{"BurstLossRate", "burstLossPct", "%", "Burst Loss %",
               "share of impaired packets within bursts: stretches where impairments lie at most "
               "16 good packets apart",
               Better::kLower, 1, ResultField::BurstLossRate, R"([0-9]+(\.[0-9])?)",
               figure<&RunFigures::burstLossPct>},
    FigureInfo{"BurstLength", "burstLengthMs", "ms", "Burst Length", "mean length of a burst",
               Better::kLower, 0, ResultField::BurstLength, R"([0-9]+)",
               figure<&RunFigures::burstLengthMs>},
    FigureInfo{"GapLossRate", "gapLossPct", "%", "Gap Loss %",
               "share of impaired packets in the gaps between bursts", Better::kLower, 1,
               ResultField::GapLossRate, R"([0-9]+(\.[0-9])?)", figure<&RunFigures::gapLossPct>},
    FigureInfo{"GapLength", "gapLengthMs", "ms", "Gap Length",
               "mean length of a gap between bursts", Better::kHigher, 0, ResultField::GapLength,
               R"([0-9]+)", figure<&RunFigures::gapLengthMs>},
    FigureInfo{"RLQvalue", "rLq", "R", "R-LQ",
               "listening quality: 93 less the codec's and the loss impairment, delay not charged",
               Better::kHigher, 1, ResultField::RLQvalue, R"([0-9]+)", figure<&RunFigures::rLq>},
    FigureInfo{"RCQvalue", "rCq", "R", "R-CQ",
               "conversational quality: R-LQ less 0.1 per ms of delay above 100 ms",
               Better::kHigher, 1, ResultField::RCQvalue, R"([0-9]+)", figure<&RunFigures::rCq>},
    FigureInfo{"MOSLQvalue", "mosLq", "MOS", "MOS-LQ", "mean opinion score from R-LQ",
               Better::kHigher, 2, ResultField::MOSLQvalue, R"([0-9]\.[0-9])",
               figure<&RunFigures::mosLq>},
    FigureInfo{"MOSCQvalue", "mosCq", "MOS", "MOS-CQ", "mean opinion score from R-CQ",
               Better::kHigher, 2, ResultField::MOSCQvalue, R"([0-9]\.[0-9])",
               figure<&RunFigures::mosCq>},
    // Beyond the result fields; new figures go after these.
    FigureInfo{"MouthToEar", "", "ms", "Mouth to ear",
               "mean mouth-to-ear delay of the run's played packets", Better::kLower, 1,
               std::nullopt, "", mouthToEarMean},
    FigureInfo{"MouthToEarP95", "", "ms", "Mouth to ear p95",
               "95th percentile mouth-to-ear delay of the run's played packets", Better::kLower, 1,
               std::nullopt, "", mouthToEarP95},
};

constexpr bool fieldsComeFirstInFillOrder() {
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    if (!kCatalogue[i].field || static_cast<std::size_t>(*kCatalogue[i].field) != i) return false;
  }
  for (std::size_t i = kResultFieldCount; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i].field) return false;
  }
  return true;
}
static_assert(fieldsComeFirstInFillOrder());

}  // namespace

std::span<const FigureInfo> figureCatalogue() {
  return kCatalogue;
}

std::span<const FigureInfo> fieldFigures() {
  return std::span<const FigureInfo>(kCatalogue).first(kResultFieldCount);
}

const FigureInfo* findFigure(std::string_view key) {
  for (const FigureInfo& info : kCatalogue) {
    if (info.key == key) return &info;
  }
  return nullptr;
}

const FigureInfo& fieldFigure(ResultField field) {
  return kCatalogue[static_cast<std::size_t>(field)];
}

std::size_t figureIndex(const FigureInfo& figure) {
  return static_cast<std::size_t>(&figure - kCatalogue.data());
}

std::string figureLabelWithUnit(const FigureInfo& figure) {
  std::string text(figure.label);
  // R and MOS name their scale in the label already.
  if (figure.unit.empty() || figure.unit == "R" || figure.unit == "MOS") return text;
  if (text.ends_with(" %") && figure.unit == "%") return text;
  return text + " (" + std::string(figure.unit) + ")";
}

}  // namespace linkwright
