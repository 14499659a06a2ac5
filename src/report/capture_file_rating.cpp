/*
 * Reads a capture file, rates its RTP streams, and puts what the reading and the rating left out
 * into sentences. rateCaptureFile reads the file, throws when it holds no stream, collects the
 * reading's notes and warnings, then prepares and rates each stream in call order and adds that
 * stream's restart and warnings to the warnings. The naming helpers build the stream names those
 * sentences use, and answersStream pairs the two directions of a call for callOrder.
 */
#include "report/capture_file_rating.h"

#include <cstdio>

namespace linkwright {

// A ':' in the address is taken as IPv6, since dotted IPv4 text has none: "2001:db8::1" with 5004
// gives "[2001:db8::1]:5004".
std::string captureEndpointText(const std::string& address, std::uint16_t port) {
  // An IPv6 address is bracketed so that its port reads as one.
  const bool v6 = address.find(':') != std::string::npos;
  return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

std::string captureStreamName(const CaptureStreamId& id) {
  // The SSRC is written as hex padded to eight digits, so 1 reads "0x00000001"; snprintf keeps the
  // text within the 16-byte buffer.
  char ssrc[16];
  std::snprintf(ssrc, sizeof ssrc, "0x%08x", static_cast<unsigned>(id.ssrc));
  return captureEndpointText(id.sourceAddress, id.sourcePort) + " > " +
         captureEndpointText(id.destinationAddress, id.destinationPort) + " SSRC " + ssrc + " PT " +
         std::to_string(id.payloadType);
}

// Only addresses and ports are compared; SSRC and payload type may differ between the two
// directions. Swapping a and b gives the same answer.
bool answersStream(const CaptureStreamId& a, const CaptureStreamId& b) {
  return a.sourceAddress == b.destinationAddress && a.destinationAddress == b.sourceAddress &&
         a.sourcePort == b.destinationPort && a.destinationPort == b.sourcePort;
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

std::vector<std::string> captureReadWarnings(const std::string& path,
                                             const CaptureContents& contents) {
  std::vector<std::string> warnings;
  // One warning per link type that was not read, each with its count of skipped packets.
  for (const UnreadLinkType& unread : contents.unreadLinkTypes) {
    warnings.push_back(path + ": link type " + unread.name + " is not one this reads; its " +
                       groupedCount(unread.skippedPackets) + " packets are skipped");
  }
  return warnings;
}

std::vector<std::string> captureStreamNotes(const std::string& streamName,
                                            const CaptureStreamFigures& figures) {
  std::vector<std::string> notes;
  // A restart is written before the per-packet warnings.
  if (const auto& restart = figures.restart) {
    notes.push_back("stream " + streamName + ": the sequence restarts at its packet " +
                    groupedCount(restart->arrival) + " (" + std::to_string(restart->sequence) +
                    " after " + std::to_string(restart->previousSequence) +
                    "); a new segment starts there");
  }
  for (const CaptureStreamWarning& warning : figures.warnings) {
    notes.push_back("stream " + streamName + ", packet " + groupedCount(warning.arrival) + ": " +
                    warning.what);
  }
  return notes;
}

CaptureMediaContext captureMediaContext(const CaptureContents& contents,
                                        const std::vector<PayloadTypeOption>& payloadTypes) {
  return CaptureMediaContext{contents.sdp, payloadTypes};
}

// Greedy pairing in the input order: each stream not yet placed goes next, followed by the first
// later unplaced stream that answers it. Every index appears exactly once. For streams A, B, C
// where C answers A, the order is 0, 2, 1.
std::vector<std::size_t> callOrder(const std::vector<CaptureStreamId>& streams) {
  std::vector<std::size_t> order;
  std::vector<bool> placed(streams.size(), false);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (placed[i]) continue;
    placed[i] = true;
    order.push_back(i);
    for (std::size_t j = i + 1; j < streams.size(); ++j) {
      if (!placed[j] && answersStream(streams[i], streams[j])) {
        placed[j] = true;
        order.push_back(j);
        // A stream takes at most one partner; a second stream answering it is placed later on its
        // own turn.
        break;
      }
    }
  }
  return order;
}

void requireCaptureStreams(const std::string& path, const CaptureContents& contents,
                           const CaptureReadOptions& reading) {
  // Any stream at all is enough; the message below is built only when there is none.
  if (!contents.streams.empty()) return;
  std::string message = path + ": no RTP stream";
  if (reading.rtpPort) message += " on port " + std::to_string(*reading.rtpPort);
  message += " among " + groupedCount(contents.udpPackets) + " UDP packets";
  // Unread link types and truncation are added because they can explain why no stream was found.
  for (const UnreadLinkType& unread : contents.unreadLinkTypes) {
    message += " (link type " + unread.name + " is not one this reads)";
  }
  if (contents.truncation) message += " (the file is cut short: " + *contents.truncation + ")";
  throw CaptureError(message);
}

CaptureFileRating rateCaptureFile(const std::string& path, const CaptureReadOptions& reading,
                                  const CaptureRatingOptions& rating, PacketObserver* observer,
                                  DelayBudgetRecorder* delayRecorder,
                                  const std::vector<PayloadTypeOption>& media) {
  // The file is read once, and a file without streams throws before any result is built.
  CaptureContents contents = readCapture(path, reading);
  requireCaptureStreams(path, contents, reading);
  CaptureFileRating result;
  result.notes = captureReadNotes(path, contents);
  result.warnings = captureReadWarnings(path, contents);
  const CaptureMediaContext context = captureMediaContext(contents, media);
  std::vector<CaptureStreamId> ids;
  // The ids are gathered first because the streams themselves are moved out one by one in the loop
  // below.
  for (const CaptureStream& stream : contents.streams) ids.push_back(stream.id);
  for (const std::size_t at : callOrder(ids)) {
    // Moving out is possible because callOrder yields each index exactly once, so no stream is
    // used after its move.
    const PreparedCaptureStream prepared =
        prepareCaptureStream(std::move(contents.streams[at]), context);
    result.streams.push_back(rateCaptureStream(prepared, rating, observer, delayRecorder));
    // A stream's restart and warnings go to warnings, not notes, named by the id the prepared
    // stream carries.
    for (std::string& note : captureStreamNotes(captureStreamName(prepared.id), prepared.figures)) {
      result.warnings.push_back(std::move(note));
    }
  }
  return result;
}

}  // namespace linkwright
