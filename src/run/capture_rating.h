#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_arrivals.h"
#include "capture/media_description.h"
#include "engine/run_parameters.h"
#include "metrics/delay_budget.h"
#include "run/run_simulation.h"

namespace linkwright {

// How a captured stream is rated: the endpoint the model puts behind it.
struct CaptureRatingOptions {
  double jitterBufferMs = 40;  // a jitterbuff entry's value; kNoJitterBuffer for none
  std::optional<int> codecId;  // none: the payload type's codec (G.711PLC when unknown)
  double baseDelayMs = 0;      // the one-way network delay of the fastest packet
  // Where the jitter buffer's running average starts; none: the first
  // packet's delay. A run starts it at its nominal delay.
  std::optional<double> nominalDelayMs;
  // Packets the sender sent before the capture's first and after its last,
  // all lost: no capture shows them, a sender's own count can.
  std::int64_t lostBeforeFirst = 0;
  std::int64_t lostAfterLast = 0;
  // Whether summary.delay is computed, from the arrivals, as a delay budget
  // recorder would give it, without keeping each packet's delays; else it
  // comes from the recorder, when there is one.
  bool delayFigures = false;
};

// Where a stream's sequence numbers jump too far to be loss or reordering:
// a new segment starts there.
struct CaptureSequenceRestart {
  std::int64_t arrival = 0;            // the packet that restarts, from 1 in arrival order
  std::uint32_t previousSequence = 0;  // the highest sequence number before it
  std::uint32_t sequence = 0;
};

// What RTCP said of a stream: the last sender report's counts and the last
// receiver report's figures.
struct CaptureRtcpFigures {
  std::optional<std::uint32_t> senderPackets;
  std::optional<std::uint32_t> senderOctets;
  std::int64_t senderReports = 0;
  std::int64_t receiverReports = 0;
  std::optional<double> fractionLost;  // 0 to 1
  std::optional<std::int64_t> cumulativeLost;
  std::optional<double> jitterMs;
};

// Something in a stream the rating had to step around, in words naming the
// packet (a capture clock running backwards, an impossible delay).
struct CaptureStreamWarning {
  std::int64_t arrival = 0;  // the packet, from 1 in arrival order
  std::string what;
};

// What the capture itself says of a stream, before any jitter buffer.
struct CaptureStreamFigures {
  std::int64_t expected = 0;  // from the extended sequence range, with lostBefore and lostAfter
  std::int64_t received = 0;  // distinct sequence numbers
  std::int64_t lost = 0;      // expected - received
  std::int64_t duplicated = 0;
  // Telephone events and comfort noise among them: they take their sequence
  // numbers and play no voice.
  std::int64_t eventPackets = 0;
  std::int64_t comfortNoisePackets = 0;
  std::int64_t segments = 0;  // 1, and one more at each restart or timestamp jump
  // Sent before the first captured packet and after the last, as the
  // sender's RTCP reports count them; none when no report says.
  std::optional<std::int64_t> lostBefore;
  std::optional<std::int64_t> lostAfter;
  std::optional<CaptureRtcpFigures> rtcp;
  std::int64_t outOfOrder = 0;  // arrived after a packet with a higher sequence number
  // RFC 3550 interarrival jitter in arrival order, at the last packet and at
  // its highest (ms).
  double jitterMs = 0;
  double maxJitterMs = 0;
  // Transit delay, relative to the fastest packet plus the base delay (ms).
  double delayMinMs = 0;
  double delayMeanMs = 0;
  double delayP95Ms = 0;  // nearest rank
  double delayMaxMs = 0;
  std::optional<CaptureSequenceRestart> restart;  // the first one
  std::vector<CaptureStreamWarning> warnings;
};

// A stream once its arrival order has been read: its packets by extended
// sequence number, duplicates dropped, with the figures the arrival order
// gives. Rating it again at another buffer size reads it only.
struct PreparedCaptureStream {
  CaptureStreamId id;      // payloadType: the voice one
  MediaDescription media;  // of the voice payload type
  // The most common timestamp step over the clock rate; none without a
  // clock or two packets in a row.
  std::optional<double> packetIntervalMs;
  // arrivalNs holds the transit time (of voice packets) (arrival less the RTP timestamp's time,
  // ns) and sequence the extended sequence number, offset so that none is
  // below zero; in increasing sequence order.
  std::vector<CaptureArrival> packets;
  std::int64_t minimumTransitNs = 0;
  CaptureStreamFigures figures;  // its delays relative, base delay 0
};

// Where the media of a capture's streams is described: its sessions and the
// user's payload types.
struct CaptureMediaContext {
  std::vector<SdpMedia> sdp;
  std::vector<PayloadTypeOption> payloadTypes;
};

// One stream rated as a run is: the capture's figures and the run's.
struct RatedStream {
  CaptureStreamId id;
  MediaDescription media;
  std::optional<double> packetIntervalMs;
  // Why the stream is listed and not rated; none when it is rated, and then
  // only the figures below hold.
  std::optional<std::string> notRated;
  int codecId = 0;
  std::string codecName;
  CaptureStreamFigures capture;
  RunParameters parameters;  // what the model's machinery ran with
  RunSummary summary;        // packets: the expected count
};

// Reads a stream's arrival order (the voice payload type and its media,
// sequence extension, RFC 3550 jitter, reordering, segments, the packet
// interval) and sorts its packets; takes the stream's memory. A stream
// without packets gives one without packets.
PreparedCaptureStream prepareCaptureStream(CaptureStream&& stream,
                                           const CaptureMediaContext& context = {});

// Why a prepared stream is not rated with these options (events or comfort
// noise alone, video, an unknown clock, an encoding without constants), or
// none when it is.
std::optional<std::string> captureNotRatedReason(const PreparedCaptureStream& stream,
                                                 const CaptureRatingOptions& options);

// Rates a prepared stream with the model's jitter buffer, loss-run counters,
// call-quality model and standard rating (summary.planning, without a loss
// budget). Each packet from the first to the last received,
// and those the options add at either end, goes to `observer` (lost ones
// too) as a run gives them; `delayRecorder`
// takes the played ones, and gives summary.delay unless options.delayFigures. A stream that is not
// rated (see captureNotRatedReason) comes back with its reason, its capture figures and no run.
// Throws RunError (invalid index, codectype) for a codec id no row has.
RatedStream rateCaptureStream(const PreparedCaptureStream& stream,
                              const CaptureRatingOptions& options,
                              PacketObserver* observer = nullptr,
                              DelayBudgetRecorder* delayRecorder = nullptr);

// The codec id a payload type stands for, or none.
std::optional<int> codecIdOfPayloadType(int payloadType);

}  // namespace linkwright
