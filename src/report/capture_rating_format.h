#pragma once

#include <string>

#include "output/field_texts.h"
#include "run/capture_rating.h"

namespace linkwright {

// --rate's table: the header, then one line a stream of its name, its codec,
// its twelve field texts and the capture's own figures, tab-separated.
std::string captureTableHeaderLine();
std::string captureTableLine(const RatedStream& stream, const FieldTexts& fields,
                             char decimalSeparator);

// --rate --json: a run's line (see jsonRunLine) for stream `number` (from 1),
// led by its "stream" and "capture" members.
std::string captureJsonLine(long long number, const RatedStream& stream, const FieldTexts& fields);

}  // namespace linkwright
