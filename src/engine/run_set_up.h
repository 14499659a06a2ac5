#pragma once

#include <functional>

#include "engine/access_segment_model.h"
#include "engine/call_length.h"
#include "engine/core_network_model.h"
#include "engine/lan_segment_model.h"
#include "engine/random_source.h"
#include "engine/run_parameters.h"
#include "scenario/codec_table.h"
#include "scenario/scenario.h"

namespace linkwright {

// The constants of one run and its path segment models in their starting
// state.
struct RunSetUp {
  RunParameters parameters;
  LanSegmentModel localLan;
  AccessSegmentModel localAccess;
  CoreNetworkModel core;
  AccessSegmentModel remoteAccess;
  LanSegmentModel remoteLan;
};

// Called by set-up at the point where the run's packet log is created,
// before any path setting is read.
using CreateLog = std::function<void()>;

// Derives a run from the settings in a fixed order of steps: each list value,
// conversion and draw at its own step, `createLog` called at the third,
// exactly two draws (the phases of the route-flap and link-failure
// schedules). `length` sets the number of packets; decimalSeparator is
// the one the strict number rule accepts besides a point.
// Throws RunError where a setting stops the run; closing a log that was
// created by then is the caller's part.
template <typename Random>
RunSetUp setUpRun(const Scenario& scenario, CallLength length, Random& random,
                  const CreateLog& createLog, char decimalSeparator = '.');

extern template RunSetUp setUpRun<RandomSource>(const Scenario&, CallLength, RandomSource&,
                                                const CreateLog&, char);
extern template RunSetUp setUpRun<DrawSource>(const Scenario&, CallLength, DrawSource&,
                                              const CreateLog&, char);

// The jitter buffer's size (ms; kNoJitterBuffer for none) and the thresholds
// and delay that follow from it, as step 1 of set-up derives them.
void setJitterBufferSize(RunParameters& parameters, double bufferSizeMs);

// The codec's constants (its impairment, its delay with packetisation at
// `packetInterval`, its packet) and the packet interval, as step 2 of set-up
// derives them; a rated capture takes them at the stream's own interval.
void setCodec(RunParameters& parameters, const CodecRow& codec, Milliseconds packetInterval);

// The voice packet's IP size (the codec's classic one, or at the codec's own
// size its payload at the run's interval and `header`), after setCodec; each
// access link's framing is added as set-up reads the link.
void setVoicePacketSize(RunParameters& parameters, const CodecRow& codec, VoicePacketSize size,
                        const VoiceHeaderRow& header);

// The packet interval a run of `scenario` takes, for what is shown before a
// run (the zoom's call length, the path's capacity); the classic one where
// the setting names nothing, which stops the run itself.
Milliseconds packetIntervalOf(const Scenario& scenario);

// The headers the voice header setting selects, or nullptr when its text
// names none (a run then stops at set-up).
const VoiceHeaderRow* voiceHeaderOf(const Scenario& scenario);

// Delay parameters beyond this magnitude (ms) stop a run with an overflow
// error: larger ones would overflow the sums and running averages of the loop.
inline constexpr double kLargestDelayMs = 1e300;

}  // namespace linkwright
