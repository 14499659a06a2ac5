#pragma once

#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/packet_outcome.h"
#include "engine/random_source.h"
#include "output/field_texts.h"
#include "run/run_simulation.h"
#include "scenario/scenario.h"

namespace linkwright {

// One packet as the plot view shows it.
struct PacketPoint {
  std::int64_t index = 0;
  PacketFate fate = PacketFate::kPlayed;
  double delayMs = 0;  // the logged delay
  std::optional<double> runningR;
};

// What one run of the window leaves for the menus and the plot view: its
// texts and counts, every packet's delay and running R factor, and what it
// takes to draw its plots again as the command line draws them for --png
// and --svg.
class RunRecord final : public PacketObserver {
 public:
  // Made before the run: `random` is the source the run is about to draw
  // from, whose position the record keeps for replaying the run.
  RunRecord(std::int64_t number, const Scenario& scenario, const RandomSource& random,
            char decimalSeparator);

  // What the run should write its fields to: the shown ones, and this
  // record's copy.
  ResultFields& fieldsTarget(ResultFields& shown);

  void runStarts(const RunParameters& parameters) override;
  void observe(const PacketOutcome& packet, double runningR) override;
  void finish(const RunSummary& summary, qint64 elapsedMs);

  std::int64_t number() const { return number_; }
  const RunSummary& summary() const { return summary_; }
  const FieldTexts& fields() const { return fields_.copy; }
  qint64 elapsedMs() const { return elapsedMs_; }
  const std::vector<PacketPoint>& packets() const { return packets_; }
  // The run's packet interval: packet n is sent n intervals into the call.
  Milliseconds packetInterval() const { return packetInterval_; }

  // prefix-delay.png, prefix-quality.png, prefix-delay.svg and
  // prefix-quality.svg, drawn by running the same call again from the same
  // position of the random sequence, so that no run pays for copies it may
  // never export; throws RunError naming the file that failed.
  void savePlots(const std::string& prefix) const;
  // The run as --pcap writes a first run, by running the same call again:
  // the window keeps no packet times. Complete or absent; throws RunError
  // (kFileError) naming the file when it cannot be written.
  void saveCapture(const std::string& path) const;
  // The command line's table header and this run's line, each ending in a
  // newline.
  std::string tableText() const;
  // The command line's --json line for this run, ending in a newline.
  std::string jsonText() const;

 private:
  class FieldsFanOut final : public ResultFields {
   public:
    void setText(ResultField field, std::string_view text) override {
      if (shown != nullptr) shown->setText(field, text);
      copy.setText(field, text);
    }
    ResultFields* shown = nullptr;
    FieldTexts copy;
  };

  std::int64_t number_;
  Scenario scenario_;
  RandomSource start_;
  char decimalSeparator_;
  FieldsFanOut fields_;
  RunSummary summary_;
  qint64 elapsedMs_ = 0;
  std::vector<PacketPoint> packets_;
  Milliseconds packetInterval_ = kClassicPacketInterval;
};

}  // namespace linkwright
