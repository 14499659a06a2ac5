/*
 * Maps an index from 0 to 15 to a colour in a fixed 16-entry RGB table.
 */
#include "output/plot_canvas.h"

#include <array>
#include <stdexcept>
#include <string>

namespace linkwright {

Rgb paletteColour(int index) {
  static constexpr std::array<Rgb, 16> kPalette{{
      {0, 0, 0},
      {0, 0, 128},
      {0, 128, 0},
      {0, 128, 128},
      {128, 0, 0},
      {128, 0, 128},
      {128, 128, 0},
      {192, 192, 192},
      {128, 128, 128},
      {0, 0, 255},
      {0, 255, 0},
      {0, 255, 255},
      {255, 0, 0},
      {255, 0, 255},
      {255, 255, 0},
      {255, 255, 255},
  }};
  // An index outside 0 to 15 throws std::out_of_range with a message that names the index.
  if (index < 0 || index >= static_cast<int>(kPalette.size())) {
    throw std::out_of_range("colour index " + std::to_string(index) +
                            " is outside the palette (0 to 15)");
  }
  return kPalette[static_cast<std::size_t>(index)];
}

}  // namespace linkwright
