#include "report/capture_rating_format.h"

#include "report/capture_file_rating.h"
#include "report/run_json_members.h"
#include "report/run_line_format.h"
#include "report/summary_table.h"

namespace linkwright {

std::string captureTableHeaderLine() {
  return "Stream\tCodec\t" + tableHeaderLine() +
         "\tExpected\tReceived\tLost\tDuplicated\tOutOfOrder\tRtpJitterMs\tRtpMaxJitterMs"
         "\tDelayMinMs\tDelayMeanMs\tDelayP95Ms\tDelayMaxMs";
}

std::string captureTableLine(const RatedStream& stream, const FieldTexts& fields,
                             char decimalSeparator) {
  const CaptureStreamFigures& c = stream.capture;
  std::string line =
      captureStreamName(stream.id) + '\t' + stream.codecName + '\t' + tableRunLine(fields);
  for (const std::int64_t count : {c.expected, c.received, c.lost, c.duplicated, c.outOfOrder}) {
    line += '\t' + std::to_string(count);
  }
  for (const double ms :
       {c.jitterMs, c.maxJitterMs, c.delayMinMs, c.delayMeanMs, c.delayP95Ms, c.delayMaxMs}) {
    line += '\t' + summaryNumberText(ms, decimalSeparator);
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
                     ", \"codec\": " + jsonString(stream.codecName) + "}";
  line += ", \"capture\": {\"expected\": " + std::to_string(c.expected) +
          ", \"received\": " + std::to_string(c.received) +
          ", \"lost\": " + std::to_string(c.lost) +
          ", \"duplicated\": " + std::to_string(c.duplicated) +
          ", \"outOfOrder\": " + std::to_string(c.outOfOrder) +
          ", \"jitterMs\": " + jsonNumber(c.jitterMs) +
          ", \"maxJitterMs\": " + jsonNumber(c.maxJitterMs) +
          ", \"delayMs\": {\"min\": " + jsonNumber(c.delayMinMs) +
          ", \"mean\": " + jsonNumber(c.delayMeanMs) + ", \"p95\": " + jsonNumber(c.delayP95Ms) +
          ", \"max\": " + jsonNumber(c.delayMaxMs) + "}}";
  // The run's own line, whose opening brace this one already has.
  const std::string run = jsonRunLine(number, fields, stream.summary);
  return line + ", " + run.substr(1);
}

}  // namespace linkwright
