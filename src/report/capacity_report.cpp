/*
 * Turns a PathCapacity into lines for people and into one JSON object. capacityReportLines writes
 * a heading, an aligned table with one row per link, a sentence on the calls that fit, and, only
 * when an Erlang load is set, a second table of what the needed circuits take on each link.
 * jsonCapacity writes the same figures unrounded, with null for the circuit members when there is
 * no Erlang load. withCapacityMember puts that object inside a finished run JSON line. The local
 * helpers write numbers with the caller's decimal separator.
 */
#include "report/capacity_report.h"

#include <string_view>

#include "base/shortest_number_text.h"
#include "report/aligned_table.h"
#include "report/fixed_decimals.h"
#include "report/run_json_members.h"
#include "report/run_line_format.h"

namespace linkwright {

namespace {

// Rates and bytes as they are, with the separator; kbit/s of a call to 0.1.
std::string exact(double value, char separator) {
  // Each '.' in the shortest text becomes the separator, so 12.5 with ',' reads "12,5"; every
  // other character is left as it is.
  std::string text = shortestNumberText(value);
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

// Rates and byte counts are shown whole; the per-call and free kbit/s figures get one decimal
// through kbps below.
std::string whole(double value, char separator) {
  return fixedDecimalsText(value, 0, separator);
}

std::string kbps(double value, char separator) {
  return fixedDecimalsText(value, 1, separator);
}

// Only a count of exactly 1 takes the singular: 0 gives "0 calls", 1 gives "1 call", 2 gives "2
// calls".
std::string callsWord(std::int64_t calls) {
  return std::to_string(calls) + (calls == 1 ? " call" : " calls");
}

std::string yesNo(bool value) {
  return value ? "yes" : "no";
}

}  // namespace

std::vector<std::string> capacityReportLines(const PathCapacity& c, char separator) {
  // Both are written once here because they appear in the column headings as well as in the
  // sentences below.
  const std::string share = exact(c.voiceSharePct, separator) + " %";
  const std::string blocking = exact(c.blockingPct, separator) + " %";
  std::vector<std::string> lines;
  lines.push_back("Capacity: " + std::string(c.codec) + ", " +
                  exact(c.packetIntervalMs, separator) + " ms packets of " +
                  exact(c.payloadBytes, separator) + " bytes of voice and " +
                  exact(c.headerBytes, separator) + " bytes of " + std::string(c.header) +
                  "; one call, one direction");
  // The heading row has eleven cells, and each link row below must push eleven cells in the same
  // order, or the columns slip.
  std::vector<std::vector<std::string>> rows = {
      {"link", "type", "framing", "rate kbit/s", "occupancy %", "free kbit/s", "bytes",
       "call kbit/s", "calls", "calls in " + share + " of rate", "E at " + blocking}};
  for (const LinkCapacity& link : c.links) {
    rows.push_back({std::string(link.label), std::string(link.type), std::string(link.framing.name),
                    whole(link.rateKbps, separator), exact(link.occupancyPct, separator),
                    kbps(link.freeKbps, separator), whole(link.packetBytes, separator),
                    kbps(link.callKbps, separator), std::to_string(link.callsAtFree),
                    std::to_string(link.callsAtShare),
                    fixedDecimalsText(link.offeredErlangs, 2, separator)});
  }
  // One flag per column: false for the three text columns, true for the eight numeric ones.
  for (std::string& line : alignedTableLines(
           rows, {false, false, false, true, true, true, true, true, true, true, true})) {
    lines.push_back(std::move(line));
  }
  // The count comes from PathCapacity itself; this line only words it.
  lines.push_back("The path fits " + callsWord(c.callsThatFit()) +
                  " in the rates its occupancies leave free.");
  lines.push_back("calls: whole calls in the free rate; E: the busy-hour traffic they take at " +
                  blocking + " blocking (Erlang B).");
  // The demand table and the circuit count are written only when an Erlang load was asked for;
  // without one, c.circuits is not read at all.
  if (c.erlangs) {
    lines.push_back("");
    lines.push_back("Erlang B: " + exact(*c.erlangs, separator) + " E at " + blocking +
                    " blocking needs " + std::to_string(c.circuits) + " circuits");
    std::vector<std::vector<std::string>> demand = {
        {"link", "kbit/s", "fits the free rate", "fits " + share + " of rate"}};
    for (const LinkCapacity& link : c.links) {
      demand.push_back({std::string(link.label), kbps(link.circuitsKbps, separator),
                        yesNo(link.circuitsFitFree), yesNo(link.circuitsFitShare)});
    }
    for (std::string& line : alignedTableLines(demand, {false, true, false, false})) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::string jsonCapacity(const PathCapacity& c) {
  // Members follow the order listed in the header, and each number goes through jsonNumber, so
  // nothing is rounded to the table's decimals.
  std::string json = "{\"codec\": " + jsonString(c.codec);
  json += ", \"packetIntervalMs\": " + jsonNumber(c.packetIntervalMs);
  json += ", \"header\": " + jsonString(c.header);
  json += ", \"payloadBytes\": " + jsonNumber(c.payloadBytes);
  json += ", \"headerBytes\": " + jsonNumber(c.headerBytes);
  json += ", \"ipBytes\": " + jsonNumber(c.ipBytes);
  json += ", \"voiceSharePct\": " + jsonNumber(c.voiceSharePct);
  json += ", \"blockingPct\": " + jsonNumber(c.blockingPct);
  json += ", \"callsThatFit\": " + std::to_string(c.callsThatFit());
  json += ", \"erlangs\": " + (c.erlangs ? jsonNumber(*c.erlangs) : std::string("null"));
  // Circuits are tied to the Erlang load: whatever value c.circuits holds, it is written as null
  // when there is no load.
  json += ", \"circuits\": " + (c.erlangs ? std::to_string(c.circuits) : std::string("null"));
  json += ", \"links\": {";
  // first drops the comma before the first link; links are keyed by link.key, while the text table
  // shows link.label.
  bool first = true;
  for (const LinkCapacity& link : c.links) {
    json += (first ? "" : ", ") + jsonString(link.key) + ": {";
    first = false;
    json += "\"type\": " + jsonString(link.type);
    json += ", \"framing\": " + jsonString(link.framing.name);
    json += ", \"rateKbps\": " + jsonNumber(link.rateKbps);
    json += ", \"occupancyPct\": " + jsonNumber(link.occupancyPct);
    json += ", \"freeKbps\": " + jsonNumber(link.freeKbps);
    json += ", \"packetBytes\": " + jsonNumber(link.packetBytes);
    json += ", \"callKbps\": " + jsonNumber(link.callKbps);
    json += ", \"callsAtFree\": " + std::to_string(link.callsAtFree);
    json += ", \"callsAtShare\": " + std::to_string(link.callsAtShare);
    json += ", \"offeredErlangs\": " + jsonNumber(link.offeredErlangs);
    json += ", \"carriedErlangs\": " + jsonNumber(link.carriedErlangs);
    // Same condition as the text report, so a link carries either all three circuit members or all
    // three as null.
    if (c.erlangs) {
      json += ", \"circuitsKbps\": " + jsonNumber(link.circuitsKbps);
      json += ", \"circuitsFitFree\": " + std::string(link.circuitsFitFree ? "true" : "false");
      json += ", \"circuitsFitShare\": " + std::string(link.circuitsFitShare ? "true" : "false");
    } else {
      json += ", \"circuitsKbps\": null, \"circuitsFitFree\": null, \"circuitsFitShare\": null";
    }
    json += "}";
  }
  // The first brace closes "links", the second the outer object.
  json += "}}";
  return json;
}

// Expects a line whose last character is its closing brace: the member goes just before it, so
// {"run": 1} becomes {"run": 1, "capacity": {...}}.
std::string withCapacityMember(std::string jsonLine, const PathCapacity& capacity) {
  jsonLine.insert(jsonLine.size() - 1, ", \"capacity\": " + jsonCapacity(capacity));
  return jsonLine;
}

}  // namespace linkwright
