#pragma once

#include <string>
#include <vector>

#include "capture/capture_reader.h"
#include "run/capture_rating.h"

namespace linkwright {

// A capture file rated: each RTP stream in it, and what the reading or the
// rating had to leave out, in words.
struct CaptureFileRating {
  std::vector<RatedStream> streams;
  std::vector<std::string> notes;  // a truncated file, a sequence restart
};

// Reads a capture and rates every RTP stream in it as the model would play it.
// `observer` sees each stream's packets as a run's (runStarts, then each
// packet); `delayRecorder`, when given, makes each stream's delay figures.
// Throws CaptureError when the file cannot be read or holds no RTP stream,
// and RunError for a codec id no row has.
CaptureFileRating rateCaptureFile(const std::string& path, const CaptureReadOptions& reading = {},
                                  const CaptureRatingOptions& rating = {},
                                  PacketObserver* observer = nullptr,
                                  DelayBudgetRecorder* delayRecorder = nullptr);

// "192.0.2.10:16384 > 198.51.100.20:5004 SSRC 0x4c570001 PT 0": a stream's name.
std::string captureStreamName(const CaptureStreamId& id);

// The notes the reading gives: the truncation, in words naming the file.
std::vector<std::string> captureReadNotes(const std::string& path, const CaptureContents& contents);
// The note of a stream's sequence restart, if it has one.
std::vector<std::string> captureStreamNotes(const std::string& streamName,
                                            const CaptureStreamFigures& figures);

// Throws CaptureError when the contents have no stream to rate.
void requireCaptureStreams(const std::string& path, const CaptureContents& contents,
                           const CaptureReadOptions& reading);

}  // namespace linkwright
