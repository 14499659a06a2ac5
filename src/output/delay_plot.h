#pragma once

#include <cstdint>

#include "engine/packet_outcome.h"
#include "output/plot_canvas.h"

namespace linkwright {

struct RunParameters;

// The packet delay plot on the `graph` canvas: one coloured segment and an X
// marker per packet over a labelled millisecond scale. Packet i stands at
// x = kLeftMargin + i * xStep twips. The canvas must outlive the plot.
class DelayPlot {
 public:
  static constexpr float kLeftMargin = 500;

  explicit DelayPlot(PlotCanvas& canvas) : canvas_(canvas) {}
  DelayPlot(const DelayPlot&) = delete;
  DelayPlot& operator=(const DelayPlot&) = delete;

  // Clears the canvas, fixes the scale and draws the labelled horizontal grid.
  // xStep: twips per packet (packetStepTwips).
  void prepare(const RunParameters& parameters, float xStep);
  // The vertical grid, one line every 1000 packet positions.
  void drawVerticalGrid();
  // The one-second tick, at the x of the previous packet.
  void tick();
  // One packet (index from 1, delay in ms): segment in the colour of the
  // palette index colourCode, then its X marker.
  void plotPacket(std::int64_t index, double loggedDelay, int colourCode);
  void plotPacket(const PacketOutcome& packet) {
    plotPacket(packet.index, packet.loggedDelay, colourCodeOf(packet.fate));
  }

  // The palette index a packet is traced in: light red lost, light green
  // discarded, black played.
  static constexpr int colourCodeOf(PacketFate fate) {
    switch (fate) {
      case PacketFate::kLost:
        return 12;
      case PacketFate::kDiscarded:
        return 10;
      case PacketFate::kPlayed:
        break;
    }
    return 0;
  }

  // The canvas's width in twips as prepare read it.
  float width() const { return width_; }

 private:
  PlotCanvas& canvas_;
  float xStep_ = 0;
  float width_ = 0;
  float baselineY_ = 0;  // also the plot height
  float yScale_ = 0;     // twips per ms
  double baseLabel_ = 0;
  float previousX_ = 0;
  float previousY_ = 0;
};

}  // namespace linkwright
