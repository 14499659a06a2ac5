#pragma once

#include <QString>
#include <cstdint>

#include "base/duration.h"

namespace linkwright {

// A whole number with a comma between thousands: "51,375".
QString groupedNumber(std::int64_t value);

// How long a call of that many packets of `interval` lasts: "41.1 s".
QString callLengthText(std::int64_t packets, Milliseconds interval);

// The packets of `interval` a run simulates at that zoom (hscale) on the
// window's plot, computed as the run computes it.
std::int64_t packetsAtZoom(int hscale, Milliseconds interval);

// "2,055 packets, 41.1 s": what a run at that zoom simulates.
QString zoomReadoutText(int hscale, Milliseconds interval);

}  // namespace linkwright
