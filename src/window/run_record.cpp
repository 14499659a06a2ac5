#include "window/run_record.h"

#include "output/canvas_geometry.h"
#include "raster/window_fonts.h"
#include "run/run_line_format.h"

namespace linkwright {

RunRecord::RunRecord(std::int64_t number)
    : number_(number),
      // The command line's images: its default plot width, one pixel to 15
      // twips whatever the screen's scale.
      pngDelay_(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips),
      pngQuality_(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips),
      svgDelay_(kDelayCanvasWidthTwips, kDelayCanvasHeightTwips),
      svgQuality_(kQualityCanvasWidthTwips, kQualityCanvasHeightTwips) {
  pngDelay_.setFont(standardFont());
  pngQuality_.setFont(standardFont());
}

PlotCanvas& RunRecord::delayTarget(PlotCanvas& shown) {
  delay_.add(shown);
  delay_.add(pngDelay_);
  delay_.add(svgDelay_);
  return delay_;
}

PlotCanvas& RunRecord::qualityTarget(PlotCanvas& shown) {
  qualityFan_.add(shown);
  qualityFan_.add(pngQuality_);
  qualityFan_.add(svgQuality_);
  return qualityFan_;
}

ResultFields& RunRecord::fieldsTarget(ResultFields& shown) {
  fields_.shown = &shown;
  return fields_;
}

void RunRecord::observe(const PacketOutcome& packet, double runningR) {
  packets_.push_back(PacketPoint{packet.index, packet.fate, packet.loggedDelay, runningR});
}

void RunRecord::finish(const RunSummary& summary, qint64 elapsedMs) {
  summary_ = summary;
  elapsedMs_ = elapsedMs;
}

void RunRecord::savePlots(const std::string& prefix) const {
  pngDelay_.savePng(prefix + "-delay.png");
  pngQuality_.savePng(prefix + "-quality.png");
  svgDelay_.save(prefix + "-delay.svg");
  svgQuality_.save(prefix + "-quality.svg");
}

std::string RunRecord::tableText() const {
  return tableHeaderLine() + '\n' + tableRunLine(fields_.copy) + '\n';
}

std::string RunRecord::jsonText() const {
  return jsonRunLine(number_, fields_.copy, summary_) + '\n';
}

}  // namespace linkwright
