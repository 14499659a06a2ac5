#pragma once

#include "command_line_options.h"

namespace linkwright {

// Every file the command line will write (the log, --packets, the --png and
// --svg images, --plot) and the --scenario file it reads name different
// files, by path with links followed or by device and inode; throws
// UsageError naming both options otherwise, before anything runs. A
// character device such as /dev/null may take several outputs.
void checkOutputFiles(const CommandLineOptions& options);

}  // namespace linkwright
