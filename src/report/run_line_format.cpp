/*
 * Formats a run as a tab-separated table line or as a single-line JSON object, and provides the
 * JSON string escaping that other reports use. The header and the run line walk the result fields
 * in the same index order, so their columns line up. jsonRunLine puts the field texts, counts and
 * the run_json_members fragments together.
 */
#include "report/run_line_format.h"

#include <cstdio>

#include "report/run_json_members.h"
#include "run/figure_catalogue.h"

namespace linkwright {

std::string tableHeaderLine() {
  std::string line;
  // Walks ResultField by index, the same order tableRunLine uses, which keeps headers above their
  // values.
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    if (i > 0) line += '\t';
    line += fieldFigure(static_cast<ResultField>(i)).key;
  }
  return line;
}

std::string tableRunLine(const FieldTexts& fields) {
  std::string line;
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    if (i > 0) line += '\t';
    // The field texts are written exactly as given.
    line += fields.texts()[i];
  }
  return line;
}

std::string jsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          quoted += escaped;
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

std::string jsonRunLine(long long run, const FieldTexts& fields, const RunSummary& summary) {
  std::string line = "{\"run\": " + std::to_string(run) + ", \"fields\": {";
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    if (i > 0) line += ", ";
    line += jsonString(fieldFigure(static_cast<ResultField>(i)).key) + ": " +
            jsonString(fields.texts()[i]);
  }
  // The lost, discarded and played counts come from the results' counters; the packet total comes
  // from the summary itself.
  line += "}, \"lost\": " + std::to_string(summary.results.counters.lostCount);
  line += ", \"discarded\": " + std::to_string(summary.results.counters.discardedCount);
  line += ", \"played\": " + std::to_string(summary.results.counters.playedCount);
  line += ", \"packets\": " + std::to_string(summary.packets);
  line += ", \"figures\": " + jsonFigures(summary);
  line += ", \"delay\": " + jsonDelay(summary.delay);
  line += ", \"rating\": " + jsonRating(summary.results.rating);
  // The standard and loss members appear only when the summary has planning figures; loss is null
  // within them when no loss budget was kept.
  if (summary.planning) {
    line += ", \"standard\": " + jsonStandard(summary.planning->standard);
    line += ", \"loss\": ";
    line += summary.planning->loss ? jsonLoss(*summary.planning->loss) : "null";
  }
  line += "}";
  return line;
}

}  // namespace linkwright
