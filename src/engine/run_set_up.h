#pragma once

#include "engine/access_segment_model.h"
#include "engine/lan_segment_model.h"
#include "engine/random_source.h"
#include "engine/run_parameters.h"
#include "output/packet_log.h"
#include "scenario/scenario.h"

namespace linkwright {

// The constants of one run and its four path segment models in their
// starting state.
struct RunSetUp {
  RunParameters parameters;
  LanSegmentModel localLan;
  AccessSegmentModel localAccess;
  AccessSegmentModel remoteAccess;
  LanSegmentModel remoteLan;
};

// Derives a run from the settings in a fixed order of steps: each list value,
// conversion and draw at its own step, the log created at the third, exactly
// two draws (the phases of the route-flap and link-failure schedules).
// plotWidthTwips sets the number of packets; decimalSeparator is the one the
// strict number rule accepts besides a point.
// Throws RunError where a setting stops the run; if the log was created by
// then, it is closed first (a second error from close is dropped).
template <typename Random>
RunSetUp setUpRun(const Scenario& scenario, float plotWidthTwips, Random& random, PacketLog& log,
                  char decimalSeparator = '.');

extern template RunSetUp setUpRun<RandomSource>(const Scenario&, float, RandomSource&, PacketLog&,
                                                char);
extern template RunSetUp setUpRun<DrawSource>(const Scenario&, float, DrawSource&, PacketLog&,
                                              char);

// Delay parameters beyond this magnitude (ms) stop a run with an overflow
// error: larger ones would overflow the sums and running averages of the loop.
inline constexpr double kLargestDelayMs = 1e300;

}  // namespace linkwright
