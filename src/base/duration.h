#pragma once

#include <chrono>

namespace linkwright {

// The model's times. Its delays are set, summed and written in milliseconds
// as doubles, so the duration keeps that representation (a change of type
// would move output digits) and only adds the unit to the number.
using Milliseconds = std::chrono::duration<double, std::milli>;
using Seconds = std::chrono::duration<double>;

}  // namespace linkwright
