#pragma once

#include <cstddef>
#include <optional>

#include "engine/jitter_buffer_emulator.h"
#include "engine/packet_outcome.h"
#include "engine/run_parameters.h"
#include "metrics/call_quality_model.h"
#include "metrics/delay_budget.h"
#include "metrics/loss_run_counters.h"
#include "metrics/planning_figures_recorder.h"
#include "metrics/run_results.h"

namespace linkwright {

// Every figure a call's packets feed, built once for a simulated call and a
// rated capture alike: the running and final call quality, the loss runs,
// the planning figures when asked for, and the caller's delay budget
// recorder when given. Constant work per packet.
class PacketMetrics {
 public:
  // `recorder` (the caller's, may be null) takes the played packets;
  // `planning`: whether the standard rating and loss budget are followed
  // (always when there is a recorder).
  PacketMetrics(const RunParameters& parameters, bool planning, DelayBudgetRecorder* recorder)
      : parameters_(parameters),
        quality_(parameters.codecIe, parameters.codecBpl),
        recorder_(recorder),
        firstRecorded_(recorder != nullptr ? recorder->playedPackets() : 0) {
    if (planning || recorder != nullptr) planning_.emplace();
  }
  PacketMetrics(const PacketMetrics&) = delete;
  PacketMetrics& operator=(const PacketMetrics&) = delete;

  // One packet, in packet order; returns the running R factor.
  double record(const PacketOutcome& packet) {
    const double runningR = quality_.recordPacket(packet.impaired());
    lossRuns_.recordPacket(packet.impaired());
    if (recorder_ != nullptr) recorder_->record(packet, parameters_);
    if (planning_) planning_->record(packet);
    return runningR;
  }

  // The run's results after its last packet. Finishes the loss runs, so it
  // is called once.
  RunResults finish(const JitterBufferEmulator& jitterBuffer, const PacketCounters& counters) {
    return finishRun(jitterBuffer, counters, lossRuns_, quality_, parameters_);
  }
  // The delay figures of the packets this call gave the recorder; none
  // without a recorder or a played packet.
  std::optional<DelayFigures> delayFigures() const {
    if (recorder_ == nullptr) return std::nullopt;
    return recorder_->figuresFrom(firstRecorded_);
  }
  // The planning figures; none when not followed.
  std::optional<PlanningFigures> planningFigures() const {
    if (!planning_) return std::nullopt;
    return planning_->figures(parameters_);
  }
  // The standard rating alone, for packets whose losses name no stage.
  std::optional<PlanningFigures> standardRatingOnly() const {
    if (!planning_) return std::nullopt;
    return PlanningFigures{planning_->standard(parameters_), std::nullopt};
  }

 private:
  const RunParameters& parameters_;
  CallQualityModel quality_;
  LossRunCounters lossRuns_;
  DelayBudgetRecorder* recorder_;
  std::size_t firstRecorded_;
  std::optional<PlanningFiguresRecorder> planning_;
};

}  // namespace linkwright
