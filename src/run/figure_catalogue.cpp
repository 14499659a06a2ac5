/*
 * Holds a fixed, compile-time table of the figures a run can report, each entry pairing names, a
 * unit, a label, a description, which direction is better, an optional result field, a text
 * pattern and a reader that pulls the value from a RunSummary. Readers give none when the run
 * lacks what they read, so callers must handle absent values. The first kResultFieldCount entries
 * follow ResultField order exactly, a rule the static_assert enforces and that lets field lookups
 * index the table directly. The public functions look entries up by key, field or address, choose
 * every entry when none is asked for, suggest the nearest key and format labels.
 */
#include "run/figure_catalogue.h"

#include <array>
#include <string>

#include "scenario/entry_suggestion.h"

namespace linkwright {

namespace {

using Read = std::optional<double> (*)(const RunSummary&);

// Reads a RunFigures member that is already optional; each instantiation is a plain function, so
// its address fits the table's reader slot.
template <std::optional<double> RunFigures::*member>
std::optional<double> optionalFigure(const RunSummary& run) {
  return run.results.figures.*member;
}

// Wraps a plain double member, so the reader always gives a value.
template <double RunFigures::*member>
std::optional<double> figure(const RunSummary& run) {
  return run.results.figures.*member;
}

// A run without played packets gives no mouth-to-ear figures, nor does one
// that was not asked for them.
std::optional<double> mouthToEarMean(const RunSummary& run) {
  // delay is absent when no packet played or the run was not asked for it, and then so is this
  // figure.
  if (!run.delay) return std::nullopt;
  return run.delay->mouthToEar.meanMs;
}

// Same rule as the mean: no delay figures, no percentile.
std::optional<double> mouthToEarP95(const RunSummary& run) {
  if (!run.delay) return std::nullopt;
  return run.delay->mouthToEar.p95Ms;
}

// The planning figures exist only for runs that asked for them.
template <double StandardRating::*member>
std::optional<double> standardFigure(const RunSummary& run) {
  // Both layers are optional: a run may have planning figures without a standard rating, and
  // either absence gives none.
  if (!run.planning || !run.planning->standard) return std::nullopt;
  return (*run.planning->standard).*member;
}

// Percentage of packets, none when there are no packets rather than a division by zero; 3 of 200
// packets gives 1.5.
std::optional<double> sharePct(std::int64_t count, std::int64_t packets) {
  if (packets == 0) return std::nullopt;
  return (100 * static_cast<double>(count)) / static_cast<double>(packets);
}

// Indexes firstStage by the stage's enum value, so firstStage must be laid out in LossStage order;
// none without a loss budget.
template <LossStage stage>
std::optional<double> firstLossPct(const RunSummary& run) {
  if (!run.planning || !run.planning->loss) return std::nullopt;
  const LossBudget& loss = *run.planning->loss;
  return sharePct(loss.firstStage[static_cast<std::size_t>(stage)], loss.packets);
}

// The template argument picks the count: kEarly reads discardedEarly and any other reason reads
// discardedLate.
template <DiscardReason reason>
std::optional<double> discardPct(const RunSummary& run) {
  if (!run.planning || !run.planning->loss) return std::nullopt;
  const LossBudget& loss = *run.planning->loss;
  return sharePct(reason == DiscardReason::kEarly ? loss.discardedEarly : loss.discardedLate,
                  loss.packets);
}

// Shared text pattern for the percent result fields: "n/a", or digits, a point, up to three
// decimals and a percent sign.
constexpr std::string_view kPercentForm = R"(n/a|[0-9]*\.[0-9]{0,3}%)";

// Order is binding: the first kResultFieldCount entries must sit at their ResultField's index, and
// the indices returned by chosenFigures and figureIndex are positions here, so new figures go at
// the end. Entries past the result fields have no field, an empty second name and an empty
// pattern.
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
               "conversational quality: R-LQ less 0.1 per ms above 100 ms of the jitter buffer's "
               "running average of the network delay (each packet weighted 1/16) as it stands "
               "after the last packet, plus the buffer",
               Better::kHigher, 1, ResultField::RCQvalue, R"([0-9]+)", figure<&RunFigures::rCq>},
    FigureInfo{"MOSLQvalue", "mosLq", "MOS", "MOS-LQ",
               "mean opinion score from R-LQ: 1 + 0.033 R + 7e-6 R (R - 60) (100 - R)",
               Better::kHigher, 2, ResultField::MOSLQvalue, R"([0-9]\.[0-9])",
               figure<&RunFigures::mosLq>},
    FigureInfo{"MOSCQvalue", "mosCq", "MOS", "MOS-CQ",
               "mean opinion score from R-CQ, as MOS-LQ from R-LQ", Better::kHigher, 2,
               ResultField::MOSCQvalue, R"([0-9]\.[0-9])", figure<&RunFigures::mosCq>},
    // Beyond the result fields; new figures go after these.
    FigureInfo{"MouthToEar", "", "ms", "Mouth to ear",
               "mean mouth-to-ear delay of the run's played packets", Better::kLower, 1,
               std::nullopt, "", mouthToEarMean, true},
    FigureInfo{"MouthToEarP95", "", "ms", "Mouth to ear p95",
               "95th percentile mouth-to-ear delay of the run's played packets", Better::kLower, 1,
               std::nullopt, "", mouthToEarP95, true},
    FigureInfo{"RStandard", "", "R", "R (G.107)",
               "ITU-T G.107 rating with its default values from the same call: 94.77 - 1.41 - "
               "Idte - Idle - Idd - Ie,eff at Ta, the mean mouth-to-ear delay of the played "
               "packets, with the codec's Ie and Bpl from ITU-T G.113 Appendix I; not clamped",
               Better::kHigher, 1, std::nullopt, "", standardFigure<&StandardRating::r>},
    FigureInfo{"MOSStandard", "", "MOS", "MOS (G.107)",
               "mean opinion score from RStandard: 1 + 0.035 R + 7e-6 R (R - 60) (100 - R), 1 "
               "below R 0, 4.5 above R 100",
               Better::kHigher, 2, std::nullopt, "", standardFigure<&StandardRating::mos>},
    FigureInfo{"BurstR", "", "", "Burst ratio",
               "burst ratio of the lost and discarded packets, 1/(p + q), p the share of good "
               "packets followed by an impaired one, q of impaired ones followed by a good one: "
               "1 for random loss, more where it clusters",
               Better::kLower, 2, std::nullopt, "", standardFigure<&StandardRating::burstR>},
    FigureInfo{"LossLocalLan", "", "%", "Loss at local LAN",
               "share of the call's packets lost first at the local LAN", Better::kLower, 3,
               std::nullopt, "", firstLossPct<LossStage::kLocalLan>},
    FigureInfo{"LossLocalDuplex", "", "%", "Loss at local duplex mismatch",
               "share of the call's packets lost first at the local LAN's duplex mismatch",
               Better::kLower, 3, std::nullopt, "", firstLossPct<LossStage::kLocalDuplexMismatch>},
    FigureInfo{"LossLocalAccess", "", "%", "Loss at local access link",
               "share of the call's packets lost first at the local access link", Better::kLower, 3,
               std::nullopt, "", firstLossPct<LossStage::kLocalAccess>},
    FigureInfo{"LossCore", "", "%", "Core random loss",
               "share of the call's packets lost first by the core's random loss", Better::kLower,
               3, std::nullopt, "", firstLossPct<LossStage::kCoreRandomLoss>},
    FigureInfo{"LossLinkFailure", "", "%", "Loss at core link failures",
               "share of the call's packets lost first in a core link failure", Better::kLower, 3,
               std::nullopt, "", firstLossPct<LossStage::kCoreLinkFailure>},
    FigureInfo{"LossRemoteAccess", "", "%", "Loss at remote access link",
               "share of the call's packets lost first at the remote access link", Better::kLower,
               3, std::nullopt, "", firstLossPct<LossStage::kRemoteAccess>},
    FigureInfo{"LossRemoteDuplex", "", "%", "Loss at remote duplex mismatch",
               "share of the call's packets lost first at the remote LAN's duplex mismatch",
               Better::kLower, 3, std::nullopt, "", firstLossPct<LossStage::kRemoteDuplexMismatch>},
    FigureInfo{"LossRemoteLan", "", "%", "Loss at remote LAN",
               "share of the call's packets lost first at the remote LAN", Better::kLower, 3,
               std::nullopt, "", firstLossPct<LossStage::kRemoteLan>},
    FigureInfo{"DiscardEarly", "", "%", "Discarded early",
               "share of the call's packets the jitter buffer discarded for arriving too early",
               Better::kLower, 3, std::nullopt, "", discardPct<DiscardReason::kEarly>},
    FigureInfo{"DiscardLate", "", "%", "Discarded late",
               "share of the call's packets the jitter buffer discarded for arriving too late",
               Better::kLower, 3, std::nullopt, "", discardPct<DiscardReason::kLate>},
};

// Checked at compile time: entry i must carry ResultField i for each i below kResultFieldCount,
// and no later entry may carry a field; a misplaced entry fails the build instead of making
// fieldFigure return the wrong figure.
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

// The span views static storage, so it stays valid for the whole program.
std::span<const FigureInfo> figureCatalogue() {
  return kCatalogue;
}

// Just the result-field entries, in ResultField order.
std::span<const FigureInfo> fieldFigures() {
  return std::span<const FigureInfo>(kCatalogue).first(kResultFieldCount);
}

// Linear scan with exact, case-sensitive comparison; gives the first match, or nullptr for an
// unknown key.
const FigureInfo* findFigure(std::string_view key) {
  for (const FigureInfo& info : kCatalogue) {
    if (info.key == key) return &info;
  }
  return nullptr;
}

// Always gives some key, since the table is not empty: the first entry sets best, and later ones
// replace it only when strictly closer, so a tie keeps the earlier entry.
std::string_view nearestFigureKey(std::string_view text) {
  // The distance table stays small however long the text.
  const std::string_view core = text.substr(0, 64);
  std::string_view best;
  std::size_t bestDistance = 0;
  for (const FigureInfo& info : kCatalogue) {
    const std::size_t distance = foldedEditDistance(info.key, core);
    // best is empty only before the first entry is taken, because every key in the table is
    // non-empty.
    if (best.empty() || distance < bestDistance) {
      best = info.key;
      bestDistance = distance;
    }
  }
  return best;
}

// An empty request means every figure, as indices 0 to size minus one in table order; a non-empty
// one comes back as given, unchecked against the table's size.
std::vector<std::size_t> chosenFigures(const std::vector<std::size_t>& asked) {
  if (!asked.empty()) return asked;
  std::vector<std::size_t> every(kCatalogue.size());
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
  return every;
}

// Direct indexing, correct because the static_assert ties each result field to its position.
const FigureInfo& fieldFigure(ResultField field) {
  return kCatalogue[static_cast<std::size_t>(field)];
}

// Pointer difference from the table's start, so it is meaningful only for a reference into
// kCatalogue, such as one from findFigure, fieldFigure or figureCatalogue.
std::size_t figureIndex(const FigureInfo& figure) {
  return static_cast<std::size_t>(&figure - kCatalogue.data());
}

// Examples: "Jitter" with ms gives "Jitter (ms)", "Loss" with % gives "Loss (%)", "R-LQ" with R
// stays "R-LQ", and "Burst ratio" with no unit stays as it is.
std::string figureLabelWithUnit(const FigureInfo& figure) {
  std::string text(figure.label);
  // R and MOS name their scale in the label already.
  if (figure.unit.empty() || figure.unit == "R" || figure.unit == "MOS") return text;
  // A percent label that already ends in " %", as "Burst Loss %", would otherwise read "Burst Loss
  // % (%)".
  if (text.ends_with(" %") && figure.unit == "%") return text;
  return text + " (" + std::string(figure.unit) + ")";
}

}  // namespace linkwright
