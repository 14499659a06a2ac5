#pragma once

#include <string>

#include "output/field_texts.h"
#include "run/run_simulation.h"

namespace linkwright {

// The twelve field names in fill order, separated by tabs.
std::string tableHeaderLine();

// One run's field texts in fill order, separated by tabs.
std::string tableRunLine(const FieldTexts& fields);

// One run as a JSON object on one line: its number (from 1), its field texts
// by name in fill order, its packet counts, then its figures, its delay
// figures (null unless the summary has them) and its rating terms.
std::string jsonRunLine(long long run, const FieldTexts& fields, const RunSummary& summary);

// `text` as a JSON string literal, quotes included.
std::string jsonString(std::string_view text);

}  // namespace linkwright
