#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "output/field_texts.h"
#include "run/capture_rating.h"

namespace linkwright {

// --rate's table: the header, then one line a stream of its name, its codec,
// its twelve field texts and the capture's own figures, tab-separated.
std::string captureTableHeaderLine();
std::string captureTableLine(const RatedStream& stream, const FieldTexts& fields,
                             char decimalSeparator);

// A captured stream's own figure, as --summary gives it over the streams.
struct CaptureFigure {
  std::string_view key;  // as the table's column names it
  std::string_view unit;
  std::optional<double> (*value)(const RatedStream& stream);  // none: not known
  bool count = false;                                         // a whole number
  bool rtcpColumn = false;                                    // a table column after LostAfter
};

// Every stream's figures for --summary, after the run's: the capture's
// counts, jitter and delays, its media, the loss at its edges and what its
// RTCP said; the RTCP ones are the table's last columns too.
std::span<const CaptureFigure> captureFigures();

// --rate --json: a run's line (see jsonRunLine) for stream `number` (from 1),
// led by its "stream" and "capture" members.
std::string captureJsonLine(long long number, const RatedStream& stream, const FieldTexts& fields);

}  // namespace linkwright
