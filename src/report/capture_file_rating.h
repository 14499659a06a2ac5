#pragma once

#include <string>
#include <vector>

#include "capture/capture_reader.h"
#include "run/capture_rating.h"

namespace linkwright {

// A capture file rated: each RTP stream in it, and what the reading or the
// rating had to leave out, in words.
struct CaptureFileRating {
  std::vector<RatedStream> streams;  // rated or not, both directions of a call together
  std::vector<std::string> notes;    // a truncated file: the rating is not whole
  // What the rating stepped around: a link type not read, a sequence restart,
  // a capture clock running backwards.
  std::vector<std::string> warnings;
};

// Reads a capture and rates every RTP stream in it that carries voice the
// model has constants for, listing the others with the reason.
// `observer` sees each stream's packets as a run's (runStarts, then each
// packet); `delayRecorder`, when given, makes each stream's delay figures.
// What describes the media of a capture's streams: its SDP and the user's
// payload types.
CaptureMediaContext captureMediaContext(const CaptureContents& contents,
                                        const std::vector<PayloadTypeOption>& payloadTypes);

// The streams in the order they are listed: each followed by the one that
// answers it (addresses and ports mirrored), so both directions of a call
// stand together. Indices into `streams`.
std::vector<std::size_t> callOrder(const std::vector<CaptureStreamId>& streams);

// Throws CaptureError when the file cannot be read or holds no RTP stream,
// and RunError for a codec id no row has.
CaptureFileRating rateCaptureFile(const std::string& path, const CaptureReadOptions& reading = {},
                                  const CaptureRatingOptions& rating = {},
                                  PacketObserver* observer = nullptr,
                                  DelayBudgetRecorder* delayRecorder = nullptr,
                                  const std::vector<PayloadTypeOption>& media = {});

// "192.0.2.10:16384 > 198.51.100.20:5004 SSRC 0x4c570001 PT 0": a stream's name.
std::string captureStreamName(const CaptureStreamId& id);
// "192.0.2.10:16384", "[2001:db8::1]:5004": one end of a stream.
std::string captureEndpointText(const std::string& address, std::uint16_t port);
// Whether `b` answers `a`: the other direction of the same call, its
// addresses and ports mirrored.
bool answersStream(const CaptureStreamId& a, const CaptureStreamId& b);

// The notes the reading gives: the truncation, in words naming the file.
std::vector<std::string> captureReadNotes(const std::string& path, const CaptureContents& contents);
// What the reading stepped around: a link type not read.
std::vector<std::string> captureReadWarnings(const std::string& path,
                                             const CaptureContents& contents);
// A stream's sequence restart and warnings, in words naming it.
std::vector<std::string> captureStreamNotes(const std::string& streamName,
                                            const CaptureStreamFigures& figures);

// What describes the media of a capture's streams: its SDP and the user's
// payload types.
CaptureMediaContext captureMediaContext(const CaptureContents& contents,
                                        const std::vector<PayloadTypeOption>& payloadTypes);

// The streams in the order they are listed: each followed by the one that
// answers it (addresses and ports mirrored), so both directions of a call
// stand together. Indices into `streams`.
std::vector<std::size_t> callOrder(const std::vector<CaptureStreamId>& streams);

// Throws CaptureError when the contents have no stream to rate.
void requireCaptureStreams(const std::string& path, const CaptureContents& contents,
                           const CaptureReadOptions& reading);

}  // namespace linkwright
