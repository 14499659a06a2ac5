#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

#include "base/partial_files.h"
#include "command_line_run.h"

namespace {

// A descriptor 0-2 left closed by the caller would be handed to the next
// file opened (logfile.dat) and mix other output into it: hold it on
// /dev/null. A closed standard output is refused, as its lines would be lost.
bool standardDescriptorsUsable() {
  for (const int descriptor : {0, 1, 2}) {
    if (fcntl(descriptor, F_GETFD) != -1) continue;
    const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened != descriptor) return false;
    if (descriptor == 1) {
      std::fputs("linkwright-cli: standard output is closed\n", stderr);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!standardDescriptorsUsable()) return 1;
  // A reader of a log that goes away, or a file that reaches the size limit,
  // must give a write error and status 1, not end the process by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // An interrupt leaves the old files as they were and no partial one.
  linkwright::removePartialFilesOnInterrupt();
  const int status = linkwright::runCommandLine(argc, argv);
  if (status == linkwright::kOutputClosed) {
    // Every file is closed or discarded by now: end as a filter whose reader
    // went away does, by the signal, which shells pass over in silence.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
  return status;
}
