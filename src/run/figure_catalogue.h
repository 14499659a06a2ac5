#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "output/result_fields.h"
#include "run/run_simulation.h"

namespace linkwright {

// Which way a figure moves when the call gets better.
enum class Better { kLower, kHigher };

// One figure a run gives, as every output names and reads it. The catalogue
// is the one list of figures: the JSON line, --summary, study columns,
// comparisons, the help and the window's lists all iterate it, so a figure
// is added as one row and its computation.
struct FigureInfo {
  std::string_view key;      // "MOSCQvalue": study columns, --summary rows, --until
  std::string_view jsonKey;  // "mosCq": the key in --json "figures"; empty outside it
  std::string_view unit;     // "ms", "%", "R", "MOS"
  std::string_view label;    // for people: "MOS-CQ"
  std::string_view meaning;  // one line on how the figure is computed
  Better better = Better::kHigher;
  int decimals = 3;  // shown to people with this many; machine formats keep all
  // The classic result field the figure stands behind, if it is one of the
  // twelve; the field's text has the form `textForm` (a regex).
  std::optional<ResultField> field;
  std::string_view textForm;
  // The figure from a finished run; none where the run cannot give it.
  std::optional<double> (*read)(const RunSummary&) = nullptr;
  // A one-way delay of the voice, which the ITU-T G.114 planning bands (150
  // and 400 ms) apply to; a figure would show them as reference lines.
  bool oneWayDelay = false;

  std::optional<double> value(const RunSummary& run) const { return read(run); }
};

// Every figure: first the twelve result fields in fill order, then the
// others in the order they were added (new rows go last, so existing columns
// keep their places).
std::span<const FigureInfo> figureCatalogue();

// The twelve rows behind the result fields, in fill order.
std::span<const FigureInfo> fieldFigures();

// The row of that key, or nullptr.
const FigureInfo* findFigure(std::string_view key);

// The key closest to a mistyped one, by case-insensitive edit distance.
std::string_view nearestFigureKey(std::string_view text);

// The catalogue indices of the figures asked for, in the order asked; every
// figure in catalogue order when none is.
std::vector<std::size_t> chosenFigures(const std::vector<std::size_t>& asked);

// The row behind a result field.
const FigureInfo& fieldFigure(ResultField field);

// The row's place in figureCatalogue().
std::size_t figureIndex(const FigureInfo& figure);

// The figure's label with its unit for people: "Jitter (ms)", "MOS-CQ".
std::string figureLabelWithUnit(const FigureInfo& figure);

}  // namespace linkwright
