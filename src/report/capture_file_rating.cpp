#include "report/capture_file_rating.h"

#include <cstdio>

namespace linkwright {

std::string captureStreamName(const CaptureStreamId& id) {
  const auto endpoint = [](const std::string& address, std::uint16_t port) {
    // An IPv6 address is bracketed so that its port reads as one.
    const bool v6 = address.find(':') != std::string::npos;
    return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
  };
  char ssrc[16];
  std::snprintf(ssrc, sizeof ssrc, "0x%08x", static_cast<unsigned>(id.ssrc));
  return endpoint(id.sourceAddress, id.sourcePort) + " > " +
         endpoint(id.destinationAddress, id.destinationPort) + " SSRC " + ssrc + " PT " +
         std::to_string(id.payloadType);
}

std::vector<std::string> captureReadNotes(const std::string& path,
                                          const CaptureContents& contents) {
  std::vector<std::string> notes;
  if (contents.truncation) {
    notes.push_back(path + " is cut short after " + groupedCount(contents.packets) + " packets (" +
                    *contents.truncation + "); the packets before the cut are rated");
  }
  return notes;
}

std::vector<std::string> captureStreamNotes(const std::string& streamName,
                                            const CaptureStreamFigures& figures) {
  std::vector<std::string> notes;
  if (const auto& restart = figures.restart) {
    notes.push_back("stream " + streamName + ": the sequence restarts at its packet " +
                    groupedCount(restart->arrival) + " (" + std::to_string(restart->sequence) +
                    " after " + std::to_string(restart->previousSequence) + "); the " +
                    groupedCount(restart->unratedPackets) + " packets from there are not rated");
  }
  return notes;
}

void requireCaptureStreams(const std::string& path, const CaptureContents& contents,
                           const CaptureReadOptions& reading) {
  if (!contents.streams.empty()) return;
  std::string message = path + ": no RTP stream";
  if (reading.rtpPort) message += " on port " + std::to_string(*reading.rtpPort);
  message += " among " + groupedCount(contents.udpPackets) + " UDP packets";
  if (contents.truncation) message += " (the file is cut short: " + *contents.truncation + ")";
  throw CaptureError(message);
}

CaptureFileRating rateCaptureFile(const std::string& path, const CaptureReadOptions& reading,
                                  const CaptureRatingOptions& rating, PacketObserver* observer,
                                  DelayBudgetRecorder* delayRecorder) {
  CaptureContents contents = readCapture(path, reading);
  requireCaptureStreams(path, contents, reading);
  CaptureFileRating result;
  result.notes = captureReadNotes(path, contents);
  for (CaptureStream& stream : contents.streams) {
    const PreparedCaptureStream prepared = prepareCaptureStream(std::move(stream));
    result.streams.push_back(rateCaptureStream(prepared, rating, observer, delayRecorder));
    for (std::string& note : captureStreamNotes(captureStreamName(prepared.id), prepared.figures)) {
      result.notes.push_back(std::move(note));
    }
  }
  return result;
}

}  // namespace linkwright
