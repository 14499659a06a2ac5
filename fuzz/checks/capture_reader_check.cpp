/*
 * Feeds arbitrary bytes to the capture reader through an in-memory FILE, then prepares and rates
 * each stream it returns and checks that the counts and figures add up. A CaptureError from the
 * reader counts as a proper refusal and gives "". Each stream is moved into prepareCaptureStream,
 * so its arrival count and the reader's duplicate count are taken before that move. The first
 * broken property ends the check.
 */
#include "checks/capture_reader_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "capture/capture_reader.h"
#include "run/capture_rating.h"

namespace linkwright::fuzz {

std::string checkCaptureBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return "";
  // fmemopen takes a writable buffer even to read.
  std::string copy(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::FILE* file = ::fmemopen(copy.data(), copy.size(), "rb");
  if (file == nullptr) return "";
  CaptureReadOptions options;
  // The packet cap bounds how much work one fuzzed input can cause.
  options.maximumPackets = 100'000;
  CaptureContents contents;
  try {
    contents = readCapture(file, "fuzzed", options);
  } catch (const CaptureError&) {
    return "";
  }
  for (CaptureStream& stream : contents.streams) {
    if (stream.arrivals.empty()) return "a stream without packets";
    const auto arrivals = static_cast<std::int64_t>(stream.arrivals.size());
    // Copies the reader set apart are counted but were never arrivals.
    const std::int64_t setApart = stream.duplicated;
    const PreparedCaptureStream prepared = prepareCaptureStream(std::move(stream));
    const CaptureStreamFigures& f = prepared.figures;
    // Worked case: 10 arrivals, 2 copies the reader set apart, and 1 more copy found while
    // preparing give duplicated 3, so received must be 9, since 9 + 3 - 2 = 10.
    if (f.received + f.duplicated - setApart != arrivals)
      return "packets neither rated nor set aside";
    if (f.received < 1 || f.received + f.lost != f.expected || f.lost < 0) {
      return "received and lost do not make the expected count";
    }
    // Rated with default options. A stream the rating marks notRated skips the per-packet count
    // below but not the figure checks.
    const RatedStream rated = rateCaptureStream(prepared, {});
    // Events and comfort noise take their sequence numbers and play nothing.
    const auto silent = std::count_if(
        prepared.packets.begin(), prepared.packets.end(),
        [&](const CaptureArrival& a) { return a.payloadType != prepared.id.payloadType; });
    if (!rated.notRated && rated.summary.packets != f.expected - silent) {
      return "not every packet rated once";
    }
    const CaptureStreamFigures& c = rated.capture;
    // A NaN makes every ordering comparison below false, so it would pass them; finiteness is
    // therefore checked first.
    for (const double value : {c.jitterMs, c.maxJitterMs, c.delayMinMs, c.delayMeanMs, c.delayP95Ms,
                               c.delayMaxMs, rated.summary.results.scores.rLq}) {
      if (!std::isfinite(value)) return "a figure that is not finite";
    }
    if (c.jitterMs < 0 || c.jitterMs > c.maxJitterMs) return "jitter out of order";
    if (!(c.delayMinMs <= c.delayP95Ms && c.delayP95Ms <= c.delayMaxMs &&
          c.delayMinMs <= c.delayMeanMs && c.delayMeanMs <= c.delayMaxMs)) {
      return "delay figures out of order";
    }
  }
  return "";
}

}  // namespace linkwright::fuzz
