/*
 * Writes rated capture streams as tab-separated table lines and as JSON lines. kCaptureFigures
 * lists named figures, each with a unit and a getter that returns an optional double;
 * captureFigures exposes it. The table header and each row take their RTCP columns from the
 * entries flagged as RTCP, in the same order, so adding such an entry changes both together. The
 * columns before them are written out by hand in captureTableHeaderLine and captureTableLine, and
 * the two must change together. A stream that was not rated leaves the run's cells empty in the
 * table; in JSON it has "rated": false and no run members.
 */
#include "report/capture_rating_format.h"

#include <cmath>

#include "output/field_texts.h"
#include "report/capture_file_rating.h"
#include "report/run_json_members.h"
#include "report/run_line_format.h"
#include "report/summary_table.h"

namespace linkwright {

namespace {

// An integer figure becomes a double while an absent one stays absent, so every getter returns the
// same optional double.
template <typename T>
std::optional<double> optionalValue(const std::optional<T>& value) {
  return value ? std::optional(static_cast<double>(*value)) : std::nullopt;
}

// The trailing flags mark, first, a whole count, printed rounded to an integer, and second, an
// RTCP column. Entries without them take the defaults.
const CaptureFigure kCaptureFigures[] = {
    {"Expected", "packets",
     [](const RatedStream& s) { return optionalValue(std::optional(s.capture.expected)); }, true},
    {"Received", "packets",
     [](const RatedStream& s) { return optionalValue(std::optional(s.capture.received)); }, true},
    {"Lost", "packets",
     [](const RatedStream& s) { return optionalValue(std::optional(s.capture.lost)); }, true},
    {"Duplicated", "packets",
     [](const RatedStream& s) { return optionalValue(std::optional(s.capture.duplicated)); }, true},
    {"OutOfOrder", "packets",
     [](const RatedStream& s) { return optionalValue(std::optional(s.capture.outOfOrder)); }, true},
    {"RtpJitterMs", "ms", [](const RatedStream& s) { return std::optional(s.capture.jitterMs); }},
    {"RtpMaxJitterMs", "ms",
     [](const RatedStream& s) { return std::optional(s.capture.maxJitterMs); }},
    {"DelayMinMs", "ms", [](const RatedStream& s) { return std::optional(s.capture.delayMinMs); }},
    {"DelayMeanMs", "ms",
     [](const RatedStream& s) { return std::optional(s.capture.delayMeanMs); }},
    {"DelayP95Ms", "ms", [](const RatedStream& s) { return std::optional(s.capture.delayP95Ms); }},
    {"DelayMaxMs", "ms", [](const RatedStream& s) { return std::optional(s.capture.delayMaxMs); }},
    {"ClockRate", "Hz",
     [](const RatedStream& s) {
       // A clock rate of 0 or less is treated as unknown and reported as absent, not as 0.
       return s.media.clockHz > 0 ? std::optional(static_cast<double>(s.media.clockHz))
                                  : std::nullopt;
     },
     true},
    {"PacketIntervalMs", "ms", [](const RatedStream& s) { return s.packetIntervalMs; }},
    {"EventPackets", "packets",
     [](const RatedStream& s) { return optionalValue(std::optional(s.capture.eventPackets)); },
     true},
    {"ComfortNoisePackets", "packets",
     [](const RatedStream& s) {
       return optionalValue(std::optional(s.capture.comfortNoisePackets));
     },
     true},
    {"Segments", "",
     [](const RatedStream& s) { return optionalValue(std::optional(s.capture.segments)); }, true},
    {"LostBefore", "packets",
     [](const RatedStream& s) { return optionalValue(s.capture.lostBefore); }, true},
    {"LostAfter", "packets",
     [](const RatedStream& s) { return optionalValue(s.capture.lostAfter); }, true},
    {"RtcpSenderReports", "",
     [](const RatedStream& s) {
       // Without RTCP figures every RTCP entry is absent, so each of its cells stays empty.
       return s.capture.rtcp ? optionalValue(std::optional(s.capture.rtcp->senderReports))
                             : std::nullopt;
     },
     true, true},
    {"RtcpSenderPackets", "packets",
     [](const RatedStream& s) {
       return s.capture.rtcp ? optionalValue(s.capture.rtcp->senderPackets) : std::nullopt;
     },
     true, true},
    {"RtcpSenderOctets", "bytes",
     [](const RatedStream& s) {
       return s.capture.rtcp ? optionalValue(s.capture.rtcp->senderOctets) : std::nullopt;
     },
     true, true},
    {"RtcpReceiverReports", "",
     [](const RatedStream& s) {
       return s.capture.rtcp ? optionalValue(std::optional(s.capture.rtcp->receiverReports))
                             : std::nullopt;
     },
     true, true},
    {"RtcpFractionLost", "",
     [](const RatedStream& s) {
       // The fraction lost is already an optional double and is passed through unchanged.
       return s.capture.rtcp ? s.capture.rtcp->fractionLost : std::nullopt;
     },
     false, true},
    {"RtcpCumulativeLost", "packets",
     [](const RatedStream& s) {
       return s.capture.rtcp ? optionalValue(s.capture.rtcp->cumulativeLost) : std::nullopt;
     },
     true, true},
    {"RtcpJitterMs", "ms",
     [](const RatedStream& s) { return s.capture.rtcp ? s.capture.rtcp->jitterMs : std::nullopt; },
     false, true},
};

// The table leaves an absent count as an empty cell; the JSON form below writes null.
std::string optionalCount(const std::optional<std::int64_t>& count) {
  return count ? std::to_string(*count) : std::string();
}

std::string jsonOptionalCount(const std::optional<std::int64_t>& count) {
  return count ? std::to_string(*count) : std::string("null");
}

template <typename T>
std::string jsonOptionalNumber(const std::optional<T>& value) {
  // The cast lets jsonNumber serve integer and floating optionals alike.
  return value ? jsonNumber(static_cast<double>(*value)) : std::string("null");
}

std::string jsonRtcp(const std::optional<CaptureRtcpFigures>& rtcp) {
  // A stream without RTCP gets a bare null, not an object full of nulls.
  if (!rtcp) return "null";
  return "{\"senderReports\": " + std::to_string(rtcp->senderReports) +
         ", \"senderPackets\": " + jsonOptionalNumber(rtcp->senderPackets) +
         ", \"senderOctets\": " + jsonOptionalNumber(rtcp->senderOctets) +
         ", \"receiverReports\": " + std::to_string(rtcp->receiverReports) +
         ", \"fractionLost\": " + jsonOptionalNumber(rtcp->fractionLost) +
         ", \"cumulativeLost\": " + jsonOptionalCount(rtcp->cumulativeLost) +
         ", \"jitterMs\": " + jsonOptionalNumber(rtcp->jitterMs) + "}";
}

}  // namespace

std::span<const CaptureFigure> captureFigures() {
  return kCaptureFigures;
}

// The column order here must match the order in which captureTableLine appends cells; the RTCP
// keys come from the same list, in the same order, as the row's RTCP cells.
std::string captureTableHeaderLine() {
  std::string line =
      "Stream\tCodec\t" + tableHeaderLine() +
      "\tExpected\tReceived\tLost\tDuplicated\tOutOfOrder\tRtpJitterMs\tRtpMaxJitterMs"
      "\tDelayMinMs\tDelayMeanMs\tDelayP95Ms\tDelayMaxMs"
      "\tEncoding\tClockRate\tPacketIntervalMs\tMediaFrom\tRated\tNotRated"
      "\tEventPackets\tComfortNoisePackets\tSegments\tLostBefore\tLostAfter";
  for (const CaptureFigure& figure : kCaptureFigures) {
    if (figure.rtcpColumn) line += '\t' + std::string(figure.key);
  }
  return line;
}

std::string captureTableLine(const RatedStream& stream, const FieldTexts& fields,
                             char decimalSeparator) {
  const CaptureStreamFigures& c = stream.capture;
  // A stream not rated leaves its codec and the run's fields empty.
  std::string line =
      captureStreamName(stream.id) + '\t' + stream.codecName + '\t' +
      (stream.notRated ? std::string(kResultFieldCount - 1, '\t') : tableRunLine(fields));
  // These five counts fill Expected through OutOfOrder, in the header's order.
  for (const std::int64_t count : {c.expected, c.received, c.lost, c.duplicated, c.outOfOrder}) {
    line += '\t' + std::to_string(count);
  }
  for (const double ms :
       {c.jitterMs, c.maxJitterMs, c.delayMinMs, c.delayMeanMs, c.delayP95Ms, c.delayMaxMs}) {
    line += '\t' + summaryNumberText(ms, decimalSeparator);
  }
  const MediaDescription& media = stream.media;
  line += '\t' + media.encoding;
  // An unknown clock rate leaves the ClockRate cell empty.
  line += '\t' + (media.clockHz > 0 ? std::to_string(media.clockHz) : std::string());
  line += '\t' + (stream.packetIntervalMs
                      ? summaryNumberText(*stream.packetIntervalMs, decimalSeparator)
                      : std::string());
  // mediaFromText may return null, which gives an empty MediaFrom cell.
  const char* from = mediaFromText(media.from);
  line += '\t' + std::string(from != nullptr ? from : "");
  // Fills Rated and NotRated: "no" with the reason, or "yes" with an empty reason.
  line += stream.notRated ? "\tno\t" + *stream.notRated : std::string("\tyes\t");
  for (const std::int64_t count : {c.eventPackets, c.comfortNoisePackets, c.segments}) {
    line += '\t' + std::to_string(count);
  }
  line += '\t' + optionalCount(c.lostBefore) + '\t' + optionalCount(c.lostAfter);
  // The tab is added even when the value is absent, so the later columns stay under their
  // headings.
  for (const CaptureFigure& figure : kCaptureFigures) {
    if (!figure.rtcpColumn) continue;
    const std::optional<double> value = figure.value(stream);
    line += '\t';
    if (value) {
      // Values arrive as doubles, so counts are rounded with llround to print as whole numbers.
      line += figure.count ? std::to_string(std::llround(*value))
                           : summaryNumberText(*value, decimalSeparator);
    }
  }
  return line;
}

std::string captureJsonLine(long long number, const RatedStream& stream, const FieldTexts& fields) {
  const CaptureStreamId& id = stream.id;
  const CaptureStreamFigures& c = stream.capture;
  std::string line = "{\"stream\": {\"name\": " + jsonString(captureStreamName(id)) +
                     ", \"source\": " + jsonString(id.sourceAddress) +
                     ", \"sourcePort\": " + std::to_string(id.sourcePort) +
                     ", \"destination\": " + jsonString(id.destinationAddress) +
                     ", \"destinationPort\": " + std::to_string(id.destinationPort) +
                     ", \"ssrc\": " + std::to_string(id.ssrc) +
                     ", \"payloadType\": " + std::to_string(id.payloadType) +
                     ", \"codec\": " + jsonString(stream.codecName);
  const MediaDescription& media = stream.media;
  const char* from = mediaFromText(media.from);
  // An empty encoding, an unknown clock rate and a missing source are written as null.
  line += ", \"encoding\": " + (media.encoding.empty() ? "null" : jsonString(media.encoding)) +
          ", \"clockRate\": " + (media.clockHz > 0 ? std::to_string(media.clockHz) : "null") +
          ", \"packetIntervalMs\": " + jsonOptionalNumber(stream.packetIntervalMs) +
          ", \"mediaFrom\": " + (from != nullptr ? jsonString(from) : "null") + "}";
  line += ", \"capture\": {\"expected\": " + std::to_string(c.expected) +
          ", \"received\": " + std::to_string(c.received) +
          ", \"lost\": " + std::to_string(c.lost) +
          ", \"duplicated\": " + std::to_string(c.duplicated) +
          ", \"outOfOrder\": " + std::to_string(c.outOfOrder) +
          ", \"jitterMs\": " + jsonNumber(c.jitterMs) +
          ", \"maxJitterMs\": " + jsonNumber(c.maxJitterMs) +
          ", \"delayMs\": {\"min\": " + jsonNumber(c.delayMinMs) +
          ", \"mean\": " + jsonNumber(c.delayMeanMs) + ", \"p95\": " + jsonNumber(c.delayP95Ms) +
          ", \"max\": " + jsonNumber(c.delayMaxMs) + "}" +
          ", \"eventPackets\": " + std::to_string(c.eventPackets) +
          ", \"comfortNoisePackets\": " + std::to_string(c.comfortNoisePackets) +
          ", \"segments\": " + std::to_string(c.segments) +
          ", \"lostBefore\": " + jsonOptionalCount(c.lostBefore) +
          ", \"lostAfter\": " + jsonOptionalCount(c.lostAfter) + ", \"rtcp\": " + jsonRtcp(c.rtcp) +
          "}";
  // A stream that was not rated carries only its run number, with none of the run's figures.
  if (stream.notRated) {
    return line + ", \"rated\": false, \"notRated\": " + jsonString(*stream.notRated) +
           ", \"run\": " + std::to_string(number) + "}";
  }
  // The run's own line, whose opening brace this one already has.
  const std::string run = jsonRunLine(number, fields, stream.summary);
  // The run line's own closing brace ends this object, so no brace is added here.
  return line + ", \"rated\": true, \"notRated\": null, " + run.substr(1);
}

}  // namespace linkwright
