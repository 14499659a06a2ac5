/*
 * Keeps one run's scenario, the random source's starting state, its per-packet points, summary and
 * result texts, so the finished run can be drawn, captured or exported again by replaying it. A
 * run is fed in order: construction, fieldsTarget handed to the run, runStarts, observe for each
 * packet, then finish. savePlots and saveCapture replay the simulation from a fresh copy of the
 * starting state into canvases, a null packet log and throwaway field texts, while tableText and
 * jsonText format the kept result texts.
 */
#include "window/run_record.h"

#include "capture/capture_file_writer.h"
#include "output/canvas_fan_out.h"
#include "output/canvas_geometry.h"
#include "output/null_canvas.h"
#include "output/plot_call_length.h"
#include "output/svg_canvas.h"
#include "raster/raster_canvas.h"
#include "raster/window_fonts.h"
#include "report/run_line_format.h"
#include "scenario/catalogue.h"

namespace linkwright {

// The random state is snapshotted here, so the record has to be made before the run draws from the
// source, or a replay would not match the run.
RunRecord::RunRecord(std::int64_t number, const Scenario& scenario, const RandomSource& random,
                     char decimalSeparator)
    : number_(number),
      scenario_(scenario),
      start_(random.snapshot()),
      decimalSeparator_(decimalSeparator) {}

// The run writes its result texts into fields_; its copy later feeds tableText and jsonText.
ResultFields& RunRecord::fieldsTarget(ResultFields& shown) {
  fields_.shown = &shown;
  return fields_;
}

void RunRecord::runStarts(const RunParameters& parameters) {
  packetInterval_ = parameters.packetInterval;
}

// PlotView::readAt binary-searches these points by index, so they must arrive in rising index
// order, as the run delivers them.
void RunRecord::observe(const PacketOutcome& packet, double runningR) {
  packets_.push_back(PacketPoint{packet.index, packet.fate, packet.loggedDelay, runningR});
}

void RunRecord::finish(const RunSummary& summary, qint64 elapsedMs) {
  summary_ = summary;
  elapsedMs_ = elapsedMs;
}

// Each chart goes through a fan-out to a PNG and an SVG canvas at once; for example, prefix
// "out/a" gives "out/a-delay.png", "out/a-quality.png", "out/a-delay.svg" and "out/a-quality.svg".
void RunRecord::savePlots(const std::string& prefix) const {
  // The command line's images: its default plot width, one pixel to 15
  // twips whatever the screen's scale.
  RasterCanvas pngDelay(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips);
  RasterCanvas pngQuality(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips);
  pngDelay.setFont(standardFont());
  pngQuality.setFont(standardFont());
  SvgCanvas svgDelay(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips);
  SvgCanvas svgQuality(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips);
  CanvasFanOut delay;
  delay.add(pngDelay);
  delay.add(svgDelay);
  CanvasFanOut quality;
  quality.add(pngQuality);
  quality.add(svgQuality);
  NullPacketLog log;
  FieldTexts fields;
  // A fresh copy of the start on each call keeps the method const and lets it be repeated with the
  // same result.
  RandomSource random = start_.snapshot();
  RunOutputs outputs{log, delay, quality, fields, decimalSeparator_};
  runSimulation(scenario_, classicCallLength(scenario_.zoom), random, outputs);

  pngDelay.savePng(prefix + "-delay.png");
  pngQuality.savePng(prefix + "-quality.png");
  svgDelay.save(prefix + "-delay.svg");
  svgQuality.save(prefix + "-quality.svg");
}

void RunRecord::saveCapture(const std::string& path) const {
  // The last good run selected a codec.
  const CodecRow* codec = selectedCodecRow(scenario_);
  // Falls back to the first row of the codec table when the scenario selects no codec.
  CaptureFileWriter writer(path, codec ? *codec : kCodecTable.front());
  NullPacketLog log;
  NullCanvas delay(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips);
  NullCanvas quality(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips);
  FieldTexts fields;
  RandomSource random = start_.snapshot();
  RunOutputs outputs{log, delay, quality, fields, decimalSeparator_, &writer};
  runSimulation(scenario_, classicCallLength(scenario_.zoom), random, outputs);
  // Commit comes only after the whole replay has written its packets.
  writer.commit();
}

std::string RunRecord::tableText() const {
  return tableHeaderLine() + '\n' + tableRunLine(fields_.copy) + '\n';
}

std::string RunRecord::jsonText() const {
  return jsonRunLine(number_, fields_.copy, summary_) + '\n';
}

}  // namespace linkwright
