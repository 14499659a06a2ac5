#pragma once

#include <string_view>
#include <vector>

#include "study/study_axis.h"

namespace linkwright {

// Without a jitter buffer the model plays every packet as it arrives, so
// such a point pays neither the buffer's delay nor its discards and often
// rates best. Outputs that rank buffer sizes say so once.
inline constexpr std::string_view kNoJitterBufferNote =
    "jitterbuff=Disabled plays every packet on arrival: it is charged no jitter buffer "
    "delay and no discards";

// Whether one of the axes takes the jitter buffer to "Disabled".
bool reachesNoJitterBuffer(const std::vector<StudyAxis>& axes);

}  // namespace linkwright
