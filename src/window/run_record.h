#pragma once

#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/packet_outcome.h"
#include "output/canvas_fan_out.h"
#include "output/field_texts.h"
#include "output/svg_canvas.h"
#include "raster/raster_canvas.h"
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
// texts and counts, copies of its plots as the command line draws them for
// --png and --svg, and every packet's delay and running R factor.
class RunRecord final : public PacketObserver {
 public:
  // The call quality model is fed the same packets as the run's own, so
  // the running R factor is the run's; without a codec entry it stays empty.
  explicit RunRecord(std::int64_t number);

  // What the run should draw on and write to: the shown canvas or fields
  // first (it sets the run's size), then this record's copies.
  PlotCanvas& delayTarget(PlotCanvas& shown);
  PlotCanvas& qualityTarget(PlotCanvas& shown);
  ResultFields& fieldsTarget(ResultFields& shown);

  void observe(const PacketOutcome& packet, double runningR) override;
  void finish(const RunSummary& summary, qint64 elapsedMs);

  std::int64_t number() const { return number_; }
  const RunSummary& summary() const { return summary_; }
  const FieldTexts& fields() const { return fields_.copy; }
  qint64 elapsedMs() const { return elapsedMs_; }
  const std::vector<PacketPoint>& packets() const { return packets_; }

  // prefix-delay.png, prefix-quality.png, prefix-delay.svg and
  // prefix-quality.svg; throws RunError naming the file that failed.
  void savePlots(const std::string& prefix) const;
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
  RasterCanvas pngDelay_;
  RasterCanvas pngQuality_;
  SvgCanvas svgDelay_;
  SvgCanvas svgQuality_;
  CanvasFanOut delay_;
  CanvasFanOut qualityFan_;
  FieldsFanOut fields_;
  RunSummary summary_;
  qint64 elapsedMs_ = 0;
  std::vector<PacketPoint> packets_;
};

}  // namespace linkwright
