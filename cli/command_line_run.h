#pragma once

namespace linkwright {

// The whole program: reads the arguments, makes the runs, prints their
// results. Returns the exit status: 0 success, 1 a run stopped or output
// could not be written, 2 a usage error, kOutputClosed when the reader of
// standard output went away (nothing is reported then).
int runCommandLine(int argc, const char* const* argv);

// What a shell shows for a program ended by SIGPIPE.
inline constexpr int kOutputClosed = 128 + 13;

}  // namespace linkwright
