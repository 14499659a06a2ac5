#pragma once

namespace linkwright {

// The whole program: reads the arguments, makes the runs, prints their
// results. Returns the exit status: 0 success, 1 a run stopped or output
// could not be written, 2 a usage error.
int runCommandLine(int argc, const char* const* argv);

}  // namespace linkwright
